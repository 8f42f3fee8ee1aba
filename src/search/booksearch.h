// Searching the whole book in what the counting of its pages kept of every
// chapter (its laid-out text and the place of each element), without
// loading any chapter again. Plain data and rules; the search window shows
// the result.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "epub/bookmodel.h"
#include "viewer/pagination.h"

namespace booksearch {

// One hit.
struct TMySearch {
    std::string Value;  // the search text as typed, to mark the matches again in the chapter
    int spIndex = 0;    // the chapter's spine index
    int counterLk = 0;  // 1-based number among the hits of its chapter, in document order
    friend bool operator==(const TMySearch&, const TMySearch&) = default;
};

using TMySearchList = epub::TRecordList<TMySearch>;

// Case folding for finding, as the reading view's engine folds: each UTF-16
// unit to one unit. The view marks the matches of a chapter with the same
// folding, so that the hits found here are numbered as it numbers them.
class CaseFolding {
public:
    // changed: every unit that folds to another, with what it becomes.
    explicit CaseFolding(const std::vector<std::pair<char16_t, char16_t>>& changed);
    std::u16string fold(std::u16string_view text) const;

private:
    std::vector<char16_t> units_;  // indexed by unit
};

// The starts of the matches of folded pattern in folded text, in order, each
// match after the end of the one before; none for an empty pattern.
std::vector<int> matchStarts(std::u16string_view text, std::u16string_view pattern);

// The element of the chapter that holds the whole match [start, end): the
// innermost one; -1 when only the body does.
int holdingElement(const pagination::ChapterText& chapter, int start, int end);

// What the row of a hit shows: the text of the element that holds the
// match (the whole chapter for the body) from 29 units before the match to
// 31 after it, less where the element's text ends first, on one line, as
// "... " + that + " ...".
std::u16string snippet(const pagination::ChapterText& chapter, int element, int start, int length);

// A row of the result list: the framed snippet and the page of the hit.
struct ResultRow {
    std::u16string title;
    int page = 0;
    friend bool operator==(const ResultRow&, const ResultRow&) = default;
};

struct BookHits {
    TMySearchList hits;
    std::vector<ResultRow> rows;  // row i for hit i
};

// Every match of text in every measured chapter, chapters in spine order and
// hits in document order, each with the page of its element (the chapter's
// first pixel plus the element's offsetTop, a page every pageHeight pixels).
BookHits searchBook(const pagination::TMyChapterList& chapters, std::string_view text, const CaseFolding& folding,
                    int pageHeight);

}  // namespace booksearch
