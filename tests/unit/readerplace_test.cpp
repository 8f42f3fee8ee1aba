#include "viewer/readerplace.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

using namespace readerplace;

TEST(ReaderPlace, AnHrefLandsOnItsDecodedFragmentElseOnTheFirstText) {
    const struct {
        const char* href;
        Landing landing;
    } cases[] = {
        {"Text/cap1.xhtml", FirstText{}},
        {"Text/cap1.xhtml#", FirstText{}},
        {"Text/cap1.xhtml#sez2", Fragment{"sez2"}},
        {"Text/cap1.xhtml#citt%C3%A0", Fragment{"citt\xC3\xA0"}},
        {"#a#b", Fragment{"a#b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(landingForHref(c.href), c.landing) << c.href;
}

TEST(ReaderPlace, EachLoadLandsOnceWhereItsJumpSaid) {
    ReaderPlace place;
    place.openBook();
    EXPECT_FALSE(place.chapterShown());
    // Every kind of landing, a chapter listened on into landing nowhere.
    const Landing landings[] = {FirstText{},        Fragment{"sez2"}, Offset{300}, Match{"mare", 2},
                                CaretPlace{4, 7}, ElementAt{9},     Nowhere{}};
    int spine = 0;
    for (const Landing& landing : landings) {
        ++spine;
        EXPECT_EQ(place.showChapter(spine, landing), (Load{spine, ""})) << landing.index();
        EXPECT_EQ(place.currentSpine, spine);
        EXPECT_EQ(place.documentComplete(), landing) << landing.index();
        EXPECT_TRUE(place.chapterShown());
        // A load nobody jumped to (a reload's completion, say) lands on the first text.
        EXPECT_EQ(place.documentComplete(), Landing(FirstText{})) << landing.index();
    }
    // A later jump before the load has completed replaces the earlier one.
    place.showChapter(2, Offset{300});
    place.showChapter(3, Match{"mare", 2});
    EXPECT_EQ(place.documentComplete(), Landing(Match{"mare", 2}));
}

TEST(ReaderPlace, ADocumentOutsideTheSpineKeepsTheReaderInItsChapter) {
    ReaderPlace place;
    place.openBook();
    place.showChapter(1, FirstText{});
    place.documentComplete();
    EXPECT_EQ(place.offsetInChapter(), std::nullopt);
    EXPECT_EQ(place.showOutsideSpine("/libro/note.xhtml", 1234, Fragment{"n1"}), (Load{1, "/libro/note.xhtml"}));
    EXPECT_EQ(place.documentComplete(), Landing(Fragment{"n1"}));
    EXPECT_EQ(place.currentSpine, 1);
    EXPECT_EQ(place.outsideDocument(), "/libro/note.xhtml");
    EXPECT_EQ(place.offsetInChapter(), 1234);
    // A chapter again: the view tells where the reader is.
    place.showChapter(2, FirstText{});
    EXPECT_EQ(place.outsideDocument(), "");
    EXPECT_EQ(place.offsetInChapter(), std::nullopt);
}

TEST(ReaderPlace, TornaIndietroGoesBackThroughThePlacesJumpedFrom) {
    ReaderPlace place;
    place.openBook();
    // Before anything is shown, and while a load is under way, no place is kept.
    place.rememberPlace(5);
    place.showChapter(0, FirstText{});
    place.documentComplete();
    place.rememberPlace(std::nullopt);
    EXPECT_EQ(place.historySize(), 0u);

    place.rememberPlace(7);  // chapter 0, element 7
    place.showChapter(2, FirstText{});
    place.documentComplete();
    place.rememberPlace(4);  // chapter 2, element 4
    place.showOutsideSpine("/libro/note.xhtml", 900, Fragment{"n"});
    place.documentComplete();
    place.rememberPlace(1);  // the notes, element 1, reached from chapter 2 at 900
    place.showChapter(2, Fragment{"ritorno"});
    place.documentComplete();

    struct Step {
        bool documentReady;
        std::optional<Load> load;  // nothing: landed in the document shown
        int element;
    };
    const Step steps[] = {
        {true, Load{2, "/libro/note.xhtml"}, 1},
        // Chapter 2 is shown again, but a load is under way: loaded anew.
        {false, Load{2, ""}, 4},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto back = place.back(steps[i].documentReady, 3);
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(back->load, steps[i].load) << i;
        EXPECT_EQ(back->element, steps[i].element) << i;
        EXPECT_EQ(place.documentComplete(), Landing(ElementAt{steps[i].element})) << i;
    }
    EXPECT_EQ(place.offsetInChapter(), std::nullopt);
    // The last place is chapter 0: loaded, since chapter 2 is shown.
    const auto first = place.back(true, 3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->load, (Load{0, ""}));
    EXPECT_EQ(first->element, 7);
    EXPECT_FALSE(place.back(true, 3));
}

TEST(ReaderPlace, APlaceInTheDocumentShownIsLandedOnWithoutALoad) {
    ReaderPlace place;
    place.openBook();
    place.showChapter(1, FirstText{});
    place.documentComplete();
    place.rememberPlace(3);
    const auto back = place.back(true, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->load, std::nullopt);
    EXPECT_EQ(back->element, 3);
}

TEST(ReaderPlace, APlaceOfAChapterTheBookNoLongerHasIsDropped) {
    ReaderPlace place;
    place.openBook();
    place.showChapter(4, FirstText{});
    place.documentComplete();
    place.rememberPlace(3);
    EXPECT_FALSE(place.back(true, 4));
    EXPECT_EQ(place.historySize(), 0u);
    // A new book forgets the places of the last one.
    place.rememberPlace(3);
    place.openBook();
    EXPECT_EQ(place.historySize(), 0u);
    EXPECT_FALSE(place.chapterShown());
}
