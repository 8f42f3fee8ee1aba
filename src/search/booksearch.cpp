/*
 * Finds every occurrence of a text in the laid-out chapters kept by pagination. The pattern and
 * each chapter's text are folded unit by unit with a CaseFolding table, and matches are found by
 * non-overlapping searches. Each match gets its innermost enclosing element, whose offsetTop gives
 * the page and whose bounds limit the snippet. Hits and rows are filled in step, so index i is the
 * same hit in both.
 */
#include "search/booksearch.h"

#include <algorithm>

#include "platform/textconv.h"

namespace booksearch {

CaseFolding::CaseFolding(const std::vector<std::pair<char16_t, char16_t>>& changed) : units_(0x10000) {
    // Every unit first folds to itself, and the 0x10000 entries cover every UTF-16 unit, so fold
    // can index the table by the unit directly.
    for (size_t unit = 0; unit < units_.size(); ++unit) units_[unit] = static_cast<char16_t>(unit);
    for (const auto& [unit, folded] : changed) units_[unit] = folded;
}

std::u16string CaseFolding::fold(std::u16string_view text) const {
    std::u16string out(text);
    // Folding one unit to one unit keeps the length, so offsets found in the folded text are also
    // offsets into the chapter's original text.
    for (char16_t& unit : out) unit = units_[unit];
    return out;
}

std::vector<int> matchStarts(std::u16string_view text, std::u16string_view pattern) {
    std::vector<int> starts;
    if (pattern.empty()) return starts;
    // Each search resumes after the end of the last match, so matches never overlap. For example,
    // "aa" in "aaaa" gives 0 and 2.
    for (size_t at = text.find(pattern); at != std::u16string_view::npos; at = text.find(pattern, at + pattern.size()))
        starts.push_back(static_cast<int>(at));
    return starts;
}

int holdingElement(const pagination::ChapterText& chapter, int start, int end) {
    const std::vector<pagination::ElementBox>& elements = chapter.elements;
    // Elements come in document order, an element before the ones inside
    // it: the holders of the match are the ones that start at or before it,
    // the innermost the last of them that reaches its end.
    auto it = std::upper_bound(elements.begin(), elements.end(), start,
                               [](int at, const pagination::ElementBox& e) { return at < e.start; });
    // Walks back from the last element that starts at or before the match, and returns the first
    // one whose end reaches the match's end. For example, with a paragraph [0,500) and emphasis
    // [100,110), a match [105,112) is too long for the emphasis and is held by the paragraph.
    while (it != elements.begin()) {
        --it;
        if (it->end >= end) return static_cast<int>(it - elements.begin());
    }
    return -1;
}

std::u16string snippet(const pagination::ChapterText& chapter, int element, int start, int length) {
    const bool inElement = element >= 0 && element < static_cast<int>(chapter.elements.size());
    const int first = inElement ? chapter.elements[static_cast<size_t>(element)].start : 0;
    const int last = inElement ? chapter.elements[static_cast<size_t>(element)].end
                               : static_cast<int>(chapter.text.size());
    // For example, a match at 100 of length 5 in an element [80,400) gives the cut 80 to 136: the
    // element's start limits the 29 units before the match.
    const int from = std::max(first, start - 29);
    const int to = std::min(last, start + length + 31);
    std::u16string cut = from < to ? chapter.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))
                                   : std::u16string();
    // Line breaks and tabs become spaces so the row stays on one line.
    std::replace_if(cut.begin(), cut.end(), [](char16_t c) { return c == u'\n' || c == u'\r' || c == u'\t'; }, u' ');
    return u"... " + cut + u" ...";
}

BookHits searchBook(const pagination::TMyChapterList& chapters, std::string_view text, const CaseFolding& folding,
                    int pageHeight) {
    BookHits found;
    // The pattern and every chapter are folded with the same table, so matching ignores case; each
    // hit still keeps the text as it was typed.
    const std::u16string pattern = folding.fold(text::utf8ToUtf16(text));
    const int length = static_cast<int>(pattern.size());
    for (int i = 0; i < chapters.Count(); ++i) {
        const pagination::TMyChapter& chapter = chapters.Get(i);
        const std::vector<int> starts = matchStarts(folding.fold(chapter.content.text), pattern);
        for (size_t n = 0; n < starts.size(); ++n) {
            const int element = holdingElement(chapter.content, starts[n], starts[n] + length);
            // A match held only by the body uses top 0, so its page is the chapter's first page.
            const int top = element >= 0 ? chapter.content.elements[static_cast<size_t>(element)].offsetTop : 0;
            found.hits.Add({std::string(text), i, static_cast<int>(n) + 1});
            found.rows.push_back({snippet(chapter.content, element, starts[n], length),
                                  pagination::currentPage(chapter.startSize, top, pageHeight)});
        }
    }
    return found;
}

}  // namespace booksearch
