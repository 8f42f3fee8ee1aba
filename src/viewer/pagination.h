// The pages of the open book: every chapter measured at the page height of
// the visible view, one screen a page, and what each chapter's text holds
// for searching without loading it again. Plain data and arithmetic; the
// reading window fills it from its measuring view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "epub/bookmodel.h"

namespace pagination {

// An element of a chapter as it was laid out for measuring: the span of its
// text in the chapter's text and its offsetTop in pixels.
struct ElementBox {
    int start = 0;
    int end = 0;
    int offsetTop = 0;
    friend bool operator==(const ElementBox&, const ElementBox&) = default;
};

// A chapter's rendered text, blocks separated by line breaks, and its
// elements in document order (an element comes before the ones inside it).
struct ChapterText {
    std::u16string text;  // in UTF-16 code units, as the page counts them
    std::vector<ElementBox> elements;
    friend bool operator==(const ChapterText&, const ChapterText&) = default;
};

// One measured chapter, at its spine index in the chapter list.
struct TMyChapter {
    int totalSize = 0;  // height counted for pages
    int startSize = 0;  // the chapter's first pixel in the whole book
    int stopsize = 0;   // startSize + totalSize
    int scrollHeight = 0;  // its full height as it was laid out
    ChapterText content;
};

using TMyChapterList = epub::TRecordList<TMyChapter>;

// The height a chapter counts for: the last chapter its own height, any
// other a whole number of pages, one more when its height fills its pages
// exactly.
int chapterSize(int scrollHeight, int pageHeight, bool lastChapter);

// Appends a measured chapter after the ones measured before, and returns
// the new total height of the book (the new chapter's stopsize).
int addChapter(TMyChapterList& chapters, int scrollHeight, int pageHeight, bool lastChapter, ChapterText content);

// Total pages of a book of totalBookSize pixels.
int totalPages(int totalBookSize, int pageHeight);

// The page shown with the chapter starting at startSize scrolled to scrollTop.
int currentPage(int startSize, int scrollTop, int pageHeight);

// The caption of the reading window on a page: the title, " Pagina ", the
// page, " di ", the total.
std::string pageStatus(std::string_view title, int page, int pages);

// The top of an element of a chapter (its place among the chapter's
// measured elements) in the chapter, in pixels, and the page of the whole
// book it is on; nothing when the chapter or the element was not measured.
std::optional<int> elementTop(const TMyChapterList& chapters, int spIndex, int measuredElement);
std::optional<int> elementPage(const TMyChapterList& chapters, int spIndex, int measuredElement, int pageHeight);

// Where a page of the book begins: a chapter and an offset in it.
struct PageTarget {
    int spine = 0;
    int offset = 0;
    friend bool operator==(const PageTarget&, const PageTarget&) = default;
};

// The page's first pixel, kept a page above the end of the book, in the
// measured chapter that holds it; nothing when no chapter does.
std::optional<PageTarget> pageTarget(const TMyChapterList& chapters, int totalBookSize, int page, int pageHeight);

// The number typed in the page field: 0 for an empty field, nothing when
// the text is not a signed whole number of 32 bits (pasted text).
std::optional<int> pageNumberFromText(std::string_view text);

// What measuring takes of a chapter: its full height at the page size, and
// its text with the place of every element.
struct MeasuredChapter {
    int scrollHeight = 0;
    ChapterText content;
    friend bool operator==(const MeasuredChapter&, const MeasuredChapter&) = default;
};

// A chapter as the measuring script describes it in one JSON line:
// {"height": h, "text": "...", "elements": [[start, end, offsetTop], ...]}.
// Nothing for a line that is no such answer; damaged elements are dropped
// and spans clamped to the text; an unreadable chapter ({"height": 0})
// measures 0 pixels.
std::optional<MeasuredChapter> measuredChapterFrom(std::string_view line);

}  // namespace pagination
