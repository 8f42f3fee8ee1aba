// ravelund-mathspeech: runs Speech Rule Engine for the program in a process
// of its own (see epub/mathspeech.h). One request a line on its standard
// input, a JSON array [method, argument]; one answer a line, a JSON string,
// or null when there is none:
//   ["available", null]  "true" or "false"
//   ["speak", MATHML]    the formula's words
//   ["walk", MATHML]     the whole formula's words, the walker set on it
//   ["step", KEY]        the words of the part the arrow (its key code) reaches
//   ["label", FILE]      the chapter file's formulas given their words
//                        (formulas::labelChapterFile), as givenToJson writes
//                        them ("[]" for a file that cannot be read or
//                        written); null when one of them needs the engine
//                        and there is none
// Its argument is the engine's folder. It ends when its input ends, also in
// the middle of a chapter, which is then left as it was.
#include "epub/formulas.h"
#include "epub/mathspeech.h"
#include "platform/fileio.h"
#include "platform/json.h"

#include <iostream>
#include <map>
#include <string>

#include <poll.h>
#include <sys/resource.h>

namespace {

// The program has let the helper go: its end of our input is closed.
bool abandoned() {
    pollfd input{0, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0 && (input.revents & POLLHUP) != 0;
}

struct Abandoned {};
struct NoEngine {};

}  // namespace

int main(int argc, char** argv) {
    mathspeech::Engine engine(argc > 1 ? argv[1] : std::string());
    // A book says the same small formulas (x, n, x squared) again and again,
    // in chapter after chapter: each is spoken once.
    std::map<std::string, std::optional<std::string>, std::less<>> spoken;
    const formulas::Speaker speaker = [&](std::string_view mathml) -> std::optional<std::string> {
        const auto known = spoken.find(mathml);
        if (known != spoken.end()) return known->second;
        if (abandoned()) throw Abandoned{};
        // Loaded for the first formula that needs its words, not before:
        // most books have none, and the engine's memory is not small.
        if (!engine.available()) throw NoEngine{};
        return spoken.emplace(std::string(mathml), engine.speak(mathml)).first->second;
    };
    bool lowered = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::optional<json::Value> request = json::parse(line);
        std::optional<std::string> answer;
        if (request && request->items.size() == 2) {
            const std::string& method = request->items[0].string;
            const json::Value& argument = request->items[1];
            if (method == "available") {
                answer = engine.available() ? "true" : "false";
            } else if (method == "speak") {
                answer = engine.speak(argument.string);
            } else if (method == "walk") {
                answer = engine.walk(argument.string);
            } else if (method == "step") {
                const int key = argument.toInt(0);
                const mathspeech::Step step = key == 38 ? mathspeech::Step::Up
                                              : key == 37 ? mathspeech::Step::Left
                                              : key == 39 ? mathspeech::Step::Right
                                                          : mathspeech::Step::Down;
                answer = engine.step(step);
            } else if (method == "label") {
                // Work the reader does not wait for: the screen reader and
                // the page the reader is in come first.
                if (!lowered) {
                    ::setpriority(PRIO_PROCESS, 0, 10);
                    lowered = true;
                }
                try {
                    answer = formulas::givenToJson(formulas::labelChapterFile(fileio::toPath(argument.string), speaker));
                } catch (const fileio::FileError&) {
                    // Nothing given to a chapter that cannot be read or
                    // written; the others go on.
                    answer = "[]";
                } catch (const Abandoned&) {
                    return 0;
                } catch (const NoEngine&) {
                    // The chapter left as it was, for an opening that has
                    // the engine.
                }
            }
        }
        std::cout << (answer ? json::quote(*answer) : std::string("null")) << '\n' << std::flush;
    }
}
