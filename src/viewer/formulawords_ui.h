// The formulas of the open book get their spoken words while it is read
// (epub/formulawords): the engine's helper process makes one chapter's words
// at a time, the chapter the reader is in first, and writes them into its
// file; the program does not wait for it. The document shown gets its
// chapter's words as they come, without being loaded again; until then its
// formulas are heard by the book's words or their text.
//
// The reading window owns one and wires it so:
// - open() once the book's chapters are prepared;
// - shown() at every document completed, with its spine index (-1 for a
//   document outside the spine);
// - close() when the book closes: the helper ends, and the chapters not yet
//   done get their words at the next opening.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "epub/bookmodel.h"
#include "epub/formulawords.h"

namespace mathspeech { class Engine; }

namespace viewer {

class HtmlView;

class FormulaWords {
public:
    explicit FormulaWords(HtmlView& view);
    ~FormulaWords();
    FormulaWords(const FormulaWords&) = delete;
    FormulaWords& operator=(const FormulaWords&) = delete;

    // packageFolder ends with the separator.
    void open(const std::string& bookFolder, const std::string& packageFolder, const epub::TMySpineList& spine);
    void shown(int spine);
    void close();

private:
    // Asks the helper for the next chapter's words, if none is asked for.
    void askNext();
    void answered(std::optional<std::string> answer);
    // The chapter's words, made in this opening, to the document shown.
    void giveToDocument(int spine);
    void stopEngine();
    static int onAnswer(int fd, unsigned condition, void* self);

    HtmlView& view_;
    formulawords::Queue queue_;
    std::unique_ptr<mathspeech::Engine> engine_;
    unsigned watch_ = 0;  // the GLib source watching the helper's answer
    int asked_ = -1;      // the chapter whose words are being made
    unsigned long request_ = 0;  // serial of the request asked last: an answer of an older one is no one's
    int shown_ = -1;
    // The words made in this opening, by spine index, as the document takes
    // them: a chapter loaded before its file had them gets them too.
    std::map<int, std::string> given_;
    // Answers read after this is gone reach nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace viewer
