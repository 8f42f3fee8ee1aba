/*
 * Tests the reader's page arithmetic: chapter sizes rounded to whole pages, running start and stop
 * offsets, the total and current page, the target of a page number, the status and information
 * texts, the parsing of a typed page number, and a chapter read from the measuring process's JSON.
 */
#include "viewer/pagination.h"

#include "search/infobook.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

using namespace pagination;

namespace {

// A book of chapters of these heights, measured at page height h.
TMyChapterList book(const std::vector<int>& heights, int h, int* total = nullptr) {
    TMyChapterList chapters;
    int size = 0;
    // Only the last height is marked last; addChapter returns the running total, so the value
    // after the loop is the book's size.
    for (size_t i = 0; i < heights.size(); ++i)
        size = addChapter(chapters, heights[i], h, i + 1 == heights.size(), {});
    if (total) *total = size;
    return chapters;
}

TEST(Pagination, TheWorkedExample) {
    int total = 0;
    const TMyChapterList chapters = book({1000, 1800, 500}, 600, &total);
    ASSERT_EQ(chapters.Count(), 3);
    // Heights 1000 and 1800 round up to 2 and 4 whole pages (1200 and 2400), while the last
    // chapter keeps its 500, so offsets run 0, 1200 and 3600 and end at 4100.
    const int sizes[][3] = {{1200, 0, 1200}, {2400, 1200, 3600}, {500, 3600, 4100}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chapters.Get(i).totalSize, sizes[i][0]) << i;
        EXPECT_EQ(chapters.Get(i).startSize, sizes[i][1]) << i;
        EXPECT_EQ(chapters.Get(i).stopsize, sizes[i][2]) << i;
    }
    EXPECT_EQ(total, 4100);
    // 4100 / 600 = 6, plus one, is 7; likewise 2100 / 700 = 3 gives 4 further down.
    EXPECT_EQ(totalPages(total, 600), 7);
    // (1200 + 700) / 600 = 3, plus one, is page 4.
    EXPECT_EQ(currentPage(chapters.Get(1).startSize, 700, 600), 4);
    EXPECT_EQ(pageStatus("Il libro", 4, 7), "Il libro Pagina 4 di 7");

    struct Case {
        int page;
        std::optional<PageTarget> target;
    };
    const Case cases[] = {
        {1, PageTarget{0, 0}},
        {2, PageTarget{0, 600}},
        {3, PageTarget{1, 0}},
        {4, PageTarget{1, 600}},
        {6, PageTarget{1, 1800}},
        // The last page's target is kept a page above the end: in the second
        // chapter, not the third.
        {7, PageTarget{1, 2299}},
    };
    // The expected targets fit (page − 1) × 600 capped at 4100 − 600 − 1 = 3499, which lies 2299
    // into the chapter that starts at 1200.
    for (const Case& c : cases) EXPECT_EQ(pageTarget(chapters, total, c.page, 600), c.target) << c.page;
}

TEST(Pagination, ChapterSizes) {
    struct Case {
        int height, page;
        bool last;
        int size;
    };
    // A chapter that is not last takes height / page + 1 whole pages (1000 gives 2, 1200 gives 3,
    // 0 gives 1), and the result stops at INT_MAX.
    const Case cases[] = {
        {1000, 600, false, 1200},
        {1200, 600, false, 1800},  // exactly two pages count three
        {0, 600, false, 600},
        {1200, 600, true, 1200},   // the last chapter at its own height
        {599, 600, true, 599},
        {INT_MAX, 600, false, INT_MAX},  // never past 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(chapterSize(c.height, c.page, c.last), c.size) << c.height;
}

TEST(Pagination, AOneChapterBookShorterThanAPageHasOnePageThatLeadsNowhere) {
    int total = 0;
    const TMyChapterList chapters = book({400}, 600, &total);
    EXPECT_EQ(total, 400);
    EXPECT_EQ(totalPages(total, 600), 1);
    EXPECT_EQ(currentPage(0, 0, 600), 1);
    // A 400-pixel book has no position a page above its end, so page 1 gives no target.
    EXPECT_EQ(pageTarget(chapters, total, 1, 600), std::nullopt);
}

TEST(Pagination, TheInformationWindowsExamples) {
    EXPECT_EQ(totalPages(2100, 700), 4);
    EXPECT_EQ(currentPage(2100, 1400, 700), 6);
    EXPECT_EQ(currentPage(0, 0, 700), 1);
    EXPECT_EQ(infobook::informationText(4, 6, "Capitolo 2", std::nullopt),
              "Pagine totali del libro : 4\nPagina attuale nel libro : 6\nSezione attuale : Capitolo 2");
    EXPECT_EQ(infobook::informationText(4, 6, "Capitolo 2", "xii"),
              "Pagine totali del libro : 4\nPagina attuale nel libro : 6\nSezione attuale : Capitolo 2\n"
              "Pagina stampata attuale : xii");
}

TEST(Pagination, PageNumbersFromTheField) {
    // Only an optional sign and digits within int range are accepted, and empty text reads as 0.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"", 0}, {"0", 0}, {"7", 7}, {"0012", 12}, {"-3", -3}, {"2147483647", INT_MAX},
        {"2147483648", std::nullopt}, {"12a", std::nullopt}, {"pagina", std::nullopt}, {" 5", std::nullopt},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(pageNumberFromText(text), number) << text;
}

TEST(Pagination, ChaptersAsTheMeasuringProcessDescribesThem) {
    // [4,99,50] has its end clamped to the 10 units of the text, [7,2,60] has its end raised to
    // its start of 7, and the two-number entry and the string are dropped.
    const auto chapter = measuredChapterFrom(
        R"({"height":1234,"text":"Città\nvita","elements":[[0,10,0],[0,5,8],[6,10,30],[4,99,50],[7,2,60],[1,2],"x"]})");
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->scrollHeight, 1234);
    EXPECT_EQ(chapter->content.text, u"Città\nvita");
    const std::vector<ElementBox> expected = {{0, 10, 0}, {0, 5, 8}, {6, 10, 30}, {4, 10, 50}, {7, 7, 60}};
    EXPECT_EQ(chapter->content.elements, expected);

    // A height alone is enough, with text and elements left empty; a missing or non-numeric
    // height, or input that is not an object, gives nullopt.
    const auto unreadable = measuredChapterFrom(R"({"height": 0})");
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->scrollHeight, 0);
    EXPECT_TRUE(unreadable->content.text.empty());
    for (const char* damaged : {"", "null", "{\"height\":", "{\"text\":\"x\"}", "[1,2]", "{\"height\":\"7\"}"})
        EXPECT_FALSE(measuredChapterFrom(damaged)) << damaged;
}

}  // namespace
