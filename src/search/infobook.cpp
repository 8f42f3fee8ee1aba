/*
 * Turns the book's table-of-contents and printed-page lists into places, each a spine index plus
 * the fragment id of its link, and finds which place the caret has reached. The caller takes a
 * chapter's ids from idsInChapter and has the page report which of them lie at or before the
 * caret. It then passes that answer to lastPlaceAtOrBefore. informationText builds the window's
 * text from the result.
 */
#include "search/infobook.h"

#include <algorithm>

#include "platform/fileurl.h"

namespace infobook {
namespace {

// The id is taken from the link's fragment through fileurl::hrefFragment, and the spine index is
// kept as the entry holds it.
Place placeOf(int spineIndex, const std::string& link) { return {spineIndex, fileurl::hrefFragment(link)}; }

}  // namespace

std::vector<Place> placesOf(const epub::TMyIndexList& MyIndexList) {
    std::vector<Place> places;
    // Places are made one per entry, in list order, so an index that lastPlaceAtOrBefore returns
    // is also an index into MyIndexList.
    for (const epub::TMyIndex& entry : MyIndexList) places.push_back(placeOf(entry.spineIndex, entry.Link));
    return places;
}

std::vector<Place> placesOf(const epub::TMyPageList& MyPageList) {
    std::vector<Place> places;
    // The result keeps MyPageList's order and positions, as the index list does.
    for (const epub::TMyPage& page : MyPageList) places.push_back(placeOf(page.spineIndex, page.Link));
    return places;
}

std::vector<std::string> idsInChapter(const std::vector<Place>& places, int spine) {
    std::vector<std::string> ids;
    // The linear find keeps each id only at its first occurrence. Empty ids are skipped, because a
    // chapter start needs no question to the page.
    for (const Place& p : places)
        if (p.spineIndex == spine && !p.id.empty() && std::find(ids.begin(), ids.end(), p.id) == ids.end())
            ids.push_back(p.id);
    return ids;
}

int lastPlaceAtOrBefore(const std::vector<Place>& places, int currentSpine,
                        const std::vector<std::string>& reachedIds) {
    int last = -1;
    // Every place is checked and the highest reached index wins, so the list need not be sorted.
    // For example, with spines 1, 3 with an id, and 3 with no id, currentSpine 3 and reachedIds
    // empty, the result is 2.
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        if (p.spineIndex == epub::kNoSpineIndex) continue;
        const bool reached =
            p.spineIndex < currentSpine ||
            (p.spineIndex == currentSpine &&
             (p.id.empty() || std::find(reachedIds.begin(), reachedIds.end(), p.id) != reachedIds.end()));
        if (reached) last = static_cast<int>(i);
    }
    return last;
}

std::string informationText(int totpage, int curpage, std::string_view section,
                            const std::optional<std::string>& printedPage) {
    std::string text = "Pagine totali del libro : " + std::to_string(totpage) + "\nPagina attuale nel libro : " +
                       std::to_string(curpage) + "\nSezione attuale : " + std::string(section);
    // Without a printed page the text has three lines.
    if (printedPage) text += "\nPagina stampata attuale : " + *printedPage;
    return text;
}

}  // namespace infobook
