#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/infobook.h"

using namespace infobook;

namespace {

struct Case {
    int currentSpine;
    std::vector<std::string> reached;  // ids the page finds at or before the caret
    int expected;
};

}  // namespace

TEST(WhereAmI, TheLastPlaceAtOrBeforeTheCaret) {
    // A table of places in list order: a chapter's start, places by id, one
    // in no chapter, a chapter with no place of its own (3).
    const std::vector<Place> places = {
        {0, ""}, {0, "s1"}, {0, "s2"}, {epub::kNoSpineIndex, ""}, {1, "a"}, {2, ""}, {2, "b"}, {4, "c"},
    };
    const Case cases[] = {
        {0, {}, 0},                  // at the top of the first chapter: its start
        {0, {"s1"}, 1},
        {0, {"s1", "s2"}, 2},
        {0, {"s2"}, 2},              // the last one reached counts
        {1, {}, 2},                  // before the chapter's first id: the previous chapter's last place
        {1, {"a"}, 4},
        {2, {}, 5},
        {2, {"b", "a"}, 6},          // an id of another chapter reached here means nothing
        {3, {}, 6},
        {4, {}, 6},
        {4, {"c"}, 7},
        {9, {}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lastPlaceAtOrBefore(places, c.currentSpine, c.reached), c.expected) << c.currentSpine;

    // Before every place, or with no places: none.
    const std::vector<Place> later = {{1, ""}, {2, "x"}};
    EXPECT_EQ(lastPlaceAtOrBefore(later, 0, {}), -1);
    EXPECT_EQ(lastPlaceAtOrBefore(later, 1, {"x"}), 0);
    EXPECT_EQ(lastPlaceAtOrBefore({}, 3, {}), -1);
    EXPECT_EQ(lastPlaceAtOrBefore({{epub::kNoSpineIndex, ""}}, 0, {}), -1);
}

TEST(WhereAmI, PlacesOfTheTableOfContentsAndOfThePages) {
    epub::TMyIndexList index;
    index.Add({"Uno", 1, "Text/ch1.xhtml", 1, 0, 1});
    index.Add({"Uno.1", 2, "Text/ch1.xhtml#sez%201", 2, 0, 2});
    index.Add({"Fuori", 1, "Altro.xhtml#x", 3, epub::kNoSpineIndex, 3});
    index.Add({"Due", 1, "Text/ch2.xhtml#", 4, 1, 4});
    EXPECT_EQ(placesOf(index), (std::vector<Place>{{0, ""}, {0, "sez 1"}, {epub::kNoSpineIndex, "x"}, {1, ""}}));
    epub::TMyPageList pages;
    pages.Add({"xii", "Text/ch1.xhtml#pg-xii", 0});
    pages.Add({"1", "Text/ch2.xhtml#pg-xii", 1});
    pages.Add({"2", "Text/ch2.xhtml#pg2", 1});
    const std::vector<Place> pagePlaces = placesOf(pages);
    EXPECT_EQ(pagePlaces, (std::vector<Place>{{0, "pg-xii"}, {1, "pg-xii"}, {1, "pg2"}}));
    // What the page is asked about: the ids of the chapter shown, each once.
    std::vector<Place> all = placesOf(index);
    all.insert(all.end(), pagePlaces.begin(), pagePlaces.end());
    all.push_back({0, "sez 1"});
    EXPECT_EQ(idsInChapter(all, 0), (std::vector<std::string>{"sez 1", "pg-xii"}));
    EXPECT_EQ(idsInChapter(all, 1), (std::vector<std::string>{"pg-xii", "pg2"}));
    EXPECT_TRUE(idsInChapter(all, 5).empty());
}
