// Formulas turned into words by Speech Rule Engine, in Italian (English
// where its Italian rules have nothing for a construct). The engine runs in a
// JavaScriptCore context of its own, without any page or display; it and its
// rules are the files the build lays beside the program (share/ravelund/sre),
// never fetched from the network.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _JSCContext JSCContext;

namespace mathspeech {

// The engine's folder beside the running program, where the installed
// program and the build folder both have it.
std::string programFolder();

// The arrows of the walker that steps through a formula's parts: Down into
// the part (a fraction's numerator first), Up out to the whole it belongs to,
// Left and Right to the part before and after.
enum class Step { Down, Up, Left, Right };

// The helper program beside the running program that runs the engine in a
// process of its own (ravelund-mathspeech, in libexec like the measuring
// process): a JavaScriptCore context in a process that shows web views keeps
// the views' documents from completing.
std::string helperProgram();

class Engine {
public:
    // Loads the engine and its rules from the folder; the first use waits for
    // it (a few hundred milliseconds). A folder without the engine gives an
    // engine that is not available.
    explicit Engine(std::string folder = programFolder());
    // The same engine run by the helper program, which is started at the
    // first use and ended with this; not available when it cannot be run.
    struct InHelper {
        std::string program = helperProgram();
    };
    explicit Engine(InHelper helper);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool available();
    // The spoken words for a MathML element (its markup, the <math> element
    // itself or one of its parts); nothing when the engine is not available
    // or cannot read the markup.
    std::optional<std::string> speak(std::string_view mathml);

    // The walker, over one formula at a time: begins on the whole formula
    // (its words), then each step gives the words of the part reached;
    // nothing when there is no part that way (or no formula walked).
    std::optional<std::string> walk(std::string_view mathml);
    std::optional<std::string> step(Step direction);

    // The words of every formula of a chapter file, written into it
    // (formulas::labelChapterFile, with the words of formulas met before
    // remembered), asked of the helper without waiting: its answer, once
    // answerSource() can be read, is given by answer(); one request at a
    // time. False when the helper is not available. Destroying the engine
    // meanwhile stops the helper after the formula it is speaking, the file
    // left as it was.
    bool requestChapterWords(const std::string& chapterFile);
    // The helper's output, to be watched for the answer; -1 without a helper.
    int answerSource() const;
    // The answer to the last request: the formulas of the file, as
    // formulas::givenToJson writes them; nothing when the helper failed.
    std::optional<std::string> answer();

private:
    bool load();
    // Starts the helper program, its input and output piped to this.
    bool startHelper();
    // Calls a method of the engine's object with one argument (already a
    // JavaScript literal); its text answer.
    std::optional<std::string> call(std::string_view method, const std::string& argument);

    // One request to the helper and its answer.
    std::optional<std::string> ask(std::string_view method, const std::string& argument);
    bool request(std::string_view method, const std::string& argument);

    std::string folder_;
    std::string helper_;     // the helper program, when the engine runs there
    int toHelper_ = -1;      // its standard input
    void* fromHelper_ = nullptr;  // its standard output (a FILE)
    int helperPid_ = -1;
    JSCContext* context_ = nullptr;
    bool tried_ = false;
    bool ready_ = false;
    bool walking_ = false;
};

}  // namespace mathspeech
