// The spoken words of a book's formulas are made after the book has opened,
// not while the reader waits for it: chapter after chapter, the one the
// reader is in first, each chapter file rewritten once with its formulas'
// words (formulas::labelChapterFile, in the engine's helper process). A
// marker file in the package folder records that every chapter has them.
// This is the order of that work and its end; the program runs it
// (viewer/formulawords_ui).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "epub/bookmodel.h"

namespace formulawords {

inline constexpr std::string_view kMarkerFileName = "formulas.ok";

class Queue {
public:
    // Nothing to do.
    Queue() = default;
    // The chapters of a book, its XHTML documents inside its folder (the
    // package folder ends with the separator); none when the marker says
    // that their formulas have their words. A chapter listed twice is done
    // once.
    Queue(const std::string& bookFolder, std::string packageFolder, const epub::TMySpineList& spine);

    // The reader is in this chapter (a spine index): it is done next, unless
    // it is done already or being done.
    void prefer(int spine);
    // The chapter to do now, marked as being done, and its file; nothing
    // while one is being done or when none is left.
    struct Chapter {
        int spine = -1;
        std::string file;
    };
    std::optional<Chapter> next();
    // The chapter being done is done. When it was the last, the marker is
    // written (a folder that refuses it only means that the next opening
    // looks at every chapter again, which changes none).
    void done();
    // The engine cannot be had: nothing more is done, and the marker is not
    // written, so that a later opening gives the formulas their words.
    void giveUp();
    // Whether nothing is left to do, or can be done.
    bool over() const { return doing_ < 0 && waiting_.empty(); }

private:
    std::string packageFolder_;
    std::vector<std::string> files_;  // by spine index
    std::vector<int> waiting_;  // spine indices, in the order they are to be done
    int doing_ = -1;
};

}  // namespace formulawords
