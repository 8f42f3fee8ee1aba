#include "viewer/pagecounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testfolder.h"

using pagecounter::PageCounter;
using pagecounter::Size;

namespace {

// Measures as the program's measuring process would, answering only when
// the test says so: chapter "Text/cN.xhtml" is N thousand pixels high.
struct FakeMeasurer : pagecounter::Measurer {
    std::vector<std::string> asked;  // the chapters measured, "cN" each, in order
    std::vector<Size> sizes;
    Done pending;
    int stops = 0;

    void measure(const std::string& path, Size size, const stylesheet::ReaderStyle&, Done done) override {
        asked.push_back(path.substr(path.size() - 8, 2));
        sizes.push_back(size);
        pending = std::move(done);
    }
    void cancel() override { pending = nullptr; }
    void stop() override {
        ++stops;
        pending = nullptr;
    }
    // Answers the request under way: measured, or failed.
    bool answer(bool measured = true) {
        if (!pending) return false;
        Done done = std::exchange(pending, nullptr);
        const int n = asked.back()[1] - '0';
        done(measured ? std::optional(pagination::MeasuredChapter{n * 1000, {}}) : std::nullopt);
        return true;
    }
    void answerAll() {
        while (answer()) {
        }
    }
};

constexpr Size kSize{800, 600};

class PageCounterTest : public ::testing::Test {
protected:
    PageCounterTest() {
        for (int n = 1; n <= 3; ++n) writeChapter(n, "<p>capitolo</p>");
        open();
    }
    void writeChapter(int n, const std::string& text) {
        writeFile(folder_.path() / "Libro/OEBPS/Text" / ("c" + std::to_string(n) + ".xhtml"), text);
    }
    // A new opening of the book: a new counter, as the reading window makes
    // at every opening.
    void open() {
        auto measurer = std::make_unique<FakeMeasurer>();
        measurer_ = measurer.get();
        counted_ = 0;
        counter_ = std::make_unique<PageCounter>(std::move(measurer), [this] { ++counted_; });
    }
    void start(Size size = kSize) {
        counter_->startPaginating(book_, size, {100, ColourScheme::White}, "regole");
    }

    TestFolder folder_;
    const pagecounter::CountedBook book_{folder_ / "Libro", folder_ / "Libro/OEBPS/",
                                         {"Text/c1.xhtml", "Text/c2.xhtml", "Text/c3.xhtml"}};
    FakeMeasurer* measurer_ = nullptr;
    std::unique_ptr<PageCounter> counter_;
    int counted_ = 0;
};

// Heights 1000, 2000 and 3000 at 600 pixels a page: 1200 + 2400 + 3000.
constexpr int kTotal = 6600;

}  // namespace

TEST_F(PageCounterTest, WhatThePageFileHoldsIsTakenAndOnlyTheRestMeasured) {
    struct Case {
        const char* name;
        std::function<void()> before;  // what happened since the first count
        std::vector<std::string> measured;
    };
    const Case cases[] = {
        {"the file holds every chapter", [] {}, {}},
        {"a chapter changed", [this] { writeChapter(2, "<p>capitolo cambiato</p>"); }, {"c2"}},
        {"no file", [this] { std::filesystem::remove(folder_.path() / "Libro/pages.bin"); }, {"c1", "c2", "c3"}},
        {"a damaged file", [this] { writeFile(folder_.path() / "Libro/pages.bin", "PAGES?"); }, {"c1", "c2", "c3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A first count at an opening without any file of pages.
        std::filesystem::remove(folder_.path() / "Libro/pages.bin");
        open();
        start();
        measurer_->answerAll();
        ASSERT_TRUE(counter_->counted());
        c.before();

        open();
        start();
        measurer_->answerAll();
        EXPECT_EQ(measurer_->asked, c.measured);
        EXPECT_TRUE(counter_->counted());
        EXPECT_FALSE(counter_->counting());
        EXPECT_EQ(counted_, 1);
        EXPECT_EQ(counter_->totalBookSize, kTotal);
        EXPECT_EQ(counter_->MyChapterList.Count(), 3);
        EXPECT_EQ(counter_->MyChapterList.Get(2).startSize, 3600);
        // Nothing is left to measure: measuring lets go of what it holds.
        EXPECT_GE(measurer_->stops, 1);
    }
}

TEST_F(PageCounterTest, AnotherSizeCountsEveryChapterAnew) {
    start();
    measurer_->answerAll();
    open();
    start({800, 500});
    measurer_->answerAll();
    EXPECT_EQ(measurer_->asked, (std::vector<std::string>{"c1", "c2", "c3"}));
    // 1500 + 2500 + 3000 at 500 pixels a page.
    EXPECT_EQ(counter_->totalBookSize, 7000);
}

TEST_F(PageCounterTest, MeasuringThatFailsGivesNoPagesAndKeepsWhatWasCounted) {
    start();
    ASSERT_TRUE(measurer_->answer());
    ASSERT_TRUE(measurer_->answer(false));  // the second chapter
    EXPECT_TRUE(counter_->failed());
    EXPECT_FALSE(counter_->counted());
    EXPECT_FALSE(counter_->counting());
    EXPECT_EQ(counted_, 1);
    // The next opening goes on from the chapter that failed.
    open();
    start();
    measurer_->answerAll();
    EXPECT_EQ(measurer_->asked, (std::vector<std::string>{"c2", "c3"}));
    EXPECT_TRUE(counter_->counted());
    EXPECT_EQ(counter_->totalBookSize, kTotal);
}

TEST_F(PageCounterTest, ACountRestartedByAResizeCountsAtTheNewSizeOnly) {
    start();
    ASSERT_TRUE(measurer_->answer());
    start({1000, 500});
    // The answer of the count given up never comes, and every chapter is
    // measured at the new size.
    measurer_->answerAll();
    EXPECT_EQ(measurer_->asked, (std::vector<std::string>{"c1", "c2", "c1", "c2", "c3"}));
    EXPECT_EQ(measurer_->sizes.back(), (Size{1000, 500}));
    EXPECT_TRUE(counter_->counted());
    EXPECT_EQ(counter_->size(), (Size{1000, 500}));
    EXPECT_EQ(counter_->totalBookSize, 7000);
    EXPECT_EQ(counted_, 1);
}

TEST_F(PageCounterTest, ACountCutShortByClosingGoesOnAtTheNextOpening) {
    start();
    ASSERT_TRUE(measurer_->answer());
    counter_->close();
    EXPECT_FALSE(counter_->counting());
    EXPECT_TRUE(counter_->MyChapterList.Empty());
    EXPECT_EQ(counted_, 0);
    open();
    start();
    measurer_->answerAll();
    EXPECT_EQ(measurer_->asked, (std::vector<std::string>{"c2", "c3"}));
    EXPECT_EQ(counter_->totalBookSize, kTotal);
}

TEST_F(PageCounterTest, ABookWithoutChaptersHasNoPages) {
    counter_->startPaginating({book_.epubFolder, book_.packageFolder, {}}, kSize, {}, "regole");
    EXPECT_TRUE(measurer_->asked.empty());
    EXPECT_FALSE(counter_->counted());
    EXPECT_FALSE(counter_->counting());
    EXPECT_FALSE(counter_->failed());
}
