// ravelund-mathspeech: runs Speech Rule Engine for the program in a process
// of its own (see epub/mathspeech.h). One request a line on its standard
// input, a JSON array [method, argument]; one answer a line, a JSON string,
// or null when there is none:
//   ["available", null]  "true" or "false"
//   ["speak", MATHML]    the formula's words
//   ["walk", MATHML]     the whole formula's words, the walker set on it
//   ["step", KEY]        the words of the part the arrow (its key code) reaches
// Its argument is the engine's folder. It ends when its input ends.
#include "epub/mathspeech.h"
#include "platform/json.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    mathspeech::Engine engine(argc > 1 ? argv[1] : std::string());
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
            }
        }
        std::cout << (answer ? json::quote(*answer) : std::string("null")) << '\n' << std::flush;
    }
}
