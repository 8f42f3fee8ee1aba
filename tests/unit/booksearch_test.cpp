// Searching the whole book in the chapters' measured text: which hits, how
// they are numbered, their page and their snippet.
#include <gtest/gtest.h>

#include "platform/textconv.h"
#include "search/booksearch.h"

using booksearch::CaseFolding;
using pagination::ChapterText;

namespace {

// What the view's engine folds of these texts: A to Z and the accented
// capitals used here.
CaseFolding folding() {
    std::vector<std::pair<char16_t, char16_t>> changed;
    for (char16_t c = u'A'; c <= u'Z'; ++c) changed.emplace_back(c, static_cast<char16_t>(c + 32));
    changed.emplace_back(u'\u00C0', u'\u00E0');  // À
    changed.emplace_back(u'\u00C8', u'\u00E8');  // È
    return CaseFolding(changed);
}

// A chapter of paragraphs, each a block element of its own at the offsetTop
// given, a line break between them.
pagination::TMyChapter chapter(int startSize, const std::vector<std::pair<std::u16string, int>>& paragraphs) {
    pagination::TMyChapter c;
    c.startSize = startSize;
    for (const auto& [text, top] : paragraphs) {
        const int start = static_cast<int>(c.content.text.size());
        c.content.text += text;
        c.content.elements.push_back({start, static_cast<int>(c.content.text.size()), top});
        c.content.text += u'\n';
    }
    return c;
}

std::vector<int> counters(const booksearch::BookHits& found) {
    std::vector<int> out;
    for (const booksearch::TMySearch& hit : found.hits) out.push_back(hit.counterLk);
    return out;
}

}  // namespace

TEST(BookSearch, HitsAreNumberedInTheirChapterAndListedInReadingOrder) {
    pagination::TMyChapterList chapters;
    chapters.Add(chapter(0, {{u"La casa, la Casa", 0}, {u"e la CASA.", 40}}));
    chapters.Add(chapter(1400, {{u"Nessuna parola cercata.", 0}}));
    chapters.Add(chapter(3000, {{u"Una casa.", 20}, {u"Un'altra casa qui.", 1500}}));
    const booksearch::BookHits found = booksearch::searchBook(chapters, "casa", folding(), 700);

    ASSERT_EQ(found.hits.Count(), 5);
    EXPECT_EQ(counters(found), (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_EQ(found.hits.Get(0), (booksearch::TMySearch{"casa", 0, 1}));
    EXPECT_EQ(found.hits.Get(3), (booksearch::TMySearch{"casa", 2, 1}));
    ASSERT_EQ(found.rows.size(), 5u);
    // (1500 + 3000) div 700 + 1.
    EXPECT_EQ(found.rows[4].page, 7);
    EXPECT_EQ(found.rows[0].page, 1);
    EXPECT_EQ(found.rows[3].page, 5);
    EXPECT_EQ(found.rows[4].title, u"... Un'altra casa qui. ...");
    // Two hits in one paragraph: each snippet around its own match.
    EXPECT_EQ(found.rows[0].title, u"... La casa, la Casa ...");
    EXPECT_EQ(found.rows[2].title, u"... e la CASA. ...");
    EXPECT_EQ(booksearch::searchBook(chapters, "cane", folding(), 700).hits.Count(), 0);
}

TEST(BookSearch, CaseIsFoldedAsTheViewFoldsIt) {
    pagination::TMyChapterList chapters;
    chapters.Add(chapter(0, {{u"la citt\u00E0 e la CITT\u00C0, CITT\u00E0", 0}}));
    EXPECT_EQ(booksearch::searchBook(chapters, "CITT\xC3\x80", folding(), 700).hits.Count(), 3);
    EXPECT_EQ(booksearch::searchBook(chapters, "citt\xC3\xA0", folding(), 700).hits.Count(), 3);
    // "È" and "e" stay apart: folding is of case, not of accents.
    EXPECT_EQ(booksearch::searchBook(chapters, "\xC3\x88", folding(), 700).hits.Count(), 0);
}

TEST(BookSearch, MatchesFollowEachOther) {
    struct Case {
        std::u16string text, pattern;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {u"aaaaa", u"aa", {0, 2}},
        {u"casa casale", u"casa", {0, 5}},
        {u"casa", u"", {}},
        {u"ca", u"casa", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(booksearch::matchStarts(c.text, c.pattern), c.starts) << text::utf16ToUtf8(c.text);
}

TEST(BookSearch, TheHitIsInTheInnermostElementHoldingTheWholeMatch) {
    // <div>Intro <p>un <i>caso</i> e <b>al</b>tro</p> fine</div><p>dopo</p>
    ChapterText c;
    c.text = u"Intro \nun caso e altro\nfine\ndopo";
    c.elements = {{0, 27, 0}, {7, 22, 10}, {10, 14, 12}, {17, 19, 14}, {28, 32, 30}};
    struct Case {
        int start, end, element;
    };
    const Case cases[] = {
        {10, 14, 2},  // all of the italics
        {11, 13, 2},  // inside them
        {8, 12, 1},   // from the paragraph into the italics
        {17, 21, 1},  // across the end of the bold
        {0, 5, 0},    // in the division, outside the paragraph
        {20, 25, 0},  // from the paragraph out to the division's text
        {28, 32, 4},
        {25, 30, -1},  // across two blocks: only the body holds it
    };
    for (const Case& k : cases) EXPECT_EQ(booksearch::holdingElement(c, k.start, k.end), k.element) << k.start;
}

TEST(BookSearch, SnippetsShowTheMatchWithItsNeighbourhoodInItsElement) {
    ChapterText c;
    const std::u16string before(40, u'b'), after(40, u'd');
    c.text = u"Titolo\n" + before + u"casa" + after + u"\nfine";
    const int paragraph = 7, match = paragraph + 40, end = match + 4 + 40;
    c.elements = {{0, 6, 0}, {paragraph, end, 20}};
    // 29 units before, 31 after.
    EXPECT_EQ(booksearch::snippet(c, 1, match, 4),
              u"... " + std::u16string(29, u'b') + u"casa" + std::u16string(31, u'd') + u" ...");
    // Near the paragraph's start: from its first unit.
    ChapterText near;
    near.text = u"Una casa" + after;
    near.elements = {{0, static_cast<int>(near.text.size()), 0}};
    EXPECT_EQ(booksearch::snippet(near, 0, 4, 4), u"... Una casa" + std::u16string(31, u'd') + u" ...");
    // In the body: the chapter's text around it, on one line.
    EXPECT_EQ(booksearch::snippet(c, -1, 2, 4), u"... Titolo " + std::u16string(30, u'b') + u" ...");
}
