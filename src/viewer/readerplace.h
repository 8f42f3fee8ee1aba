// Where the reader is in the open book: the chapter shown (or a document
// outside the spine reached from it), the places jumped from, for "Torna
// indietro", and what the next load lands on. No windows: the reading window
// loads what it is told to and lands where it is told to.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "viewer/jumphistory.h"

namespace readerplace {

// What a document lands on once it has loaded.
struct FirstText {};
struct Fragment {  // the element with this id (or anchor name)
    std::string id;
    friend bool operator==(const Fragment&, const Fragment&) = default;
};
struct Offset {  // a vertical offset in pixels: a page, a bookmark, the position kept
    int offset = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};
struct Match {  // a whole-book search hit: every match of text marked, match `number` landed on
    std::string text;
    int number = 0;
    friend bool operator==(const Match&, const Match&) = default;
};
struct CaretPlace {  // a note: the character of the element (counted in document order)
    int element = -1;
    int character = 0;
    bool highlight = false;  // a highlight's start: the caret on that character, its whole line spoken
    friend bool operator==(const CaretPlace&, const CaretPlace&) = default;
};
struct ElementAt {  // a place of the history: the element (counted in document order), -1 the first text
    int element = -1;
    friend bool operator==(const ElementAt&, const ElementAt&) = default;
};
// None: the document is shown as it loads, the screen reader told nothing
// and the focus left where it is (a chapter listened on into).
struct Nowhere {};
inline bool operator==(const FirstText&, const FirstText&) { return true; }
inline bool operator==(const Nowhere&, const Nowhere&) { return true; }
using Landing = std::variant<FirstText, Fragment, Offset, Match, CaretPlace, ElementAt, Nowhere>;

// A link's target in the book written as an href may carry a fragment: the
// landing on it, else on the first text.
Landing landingForHref(const std::string& href);

// The document a jump has the view load.
struct Load {
    int spine = 0;                // the chapter
    std::string outsideDocument;  // a document outside the spine (its file), empty for the chapter itself
    friend bool operator==(const Load&, const Load&) = default;
};

class ReaderPlace {
public:
    // A book is opened: nothing shown yet, nothing to go back to.
    void openBook();

    // The chapter the reader is in: for a document outside the spine, the
    // one it was reached from.
    int currentSpine = 0;
    // The document outside the spine shown; empty while a chapter is.
    const std::string& outsideDocument() const { return outsideDocument_; }
    // Whether a document of the book has been shown since the opening: an
    // opening that failed before must not overwrite the position kept.
    bool chapterShown() const { return chapterShown_; }

    // A chapter or a document outside the spine to load, and what to land
    // on when it has loaded; a landing still waiting is forgotten. Outside
    // the spine the reader stays, for the pages, the bookmarks and the
    // position, at chapterOffset in chapter currentSpine.
    Load showChapter(int spine, Landing landing);
    Load showOutsideSpine(const std::string& filePath, int chapterOffset, Landing landing);

    // The document has loaded: what it lands on, the first text when no
    // jump waits. Each landing is taken once.
    Landing documentComplete();

    // Outside the spine, where the reader left chapter currentSpine; nothing
    // while the chapter itself is shown (the view tells where the reader is).
    std::optional<int> offsetInChapter() const;

    // Keeps the place the reader is about to jump from: the element of the
    // caret, nothing when the view cannot tell (a load under way). A jump
    // before anything was shown leaves no place.
    void rememberPlace(std::optional<int> caretElement);

    // "Torna indietro": the place jumped from last, taken from the history,
    // either landed on in the document shown (documentReady: it is loaded
    // and can be landed on now) or loaded again; nothing when there is no
    // such place in a book of spineCount chapters.
    struct Back {
        std::optional<Load> load;  // nothing: the place is in the document shown
        int element = -1;          // to land on, now or once loaded
    };
    std::optional<Back> back(bool documentReady, int spineCount);

    size_t historySize() const { return history_.size(); }

private:
    Load jump(Landing landing);

    std::string outsideDocument_;
    int outsideOffset_ = 0;
    bool chapterShown_ = false;
    jumphistory::JumpHistory history_;
    std::optional<Landing> pending_;
};

}  // namespace readerplace
