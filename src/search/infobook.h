// The text of the book information window, and where the reader is in the
// book: the table-of-contents entry and the printed page whose places are
// the last at or before the caret.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "epub/bookmodel.h"

namespace infobook {

// A place a link of the book points to: a chapter, and the id of an element
// in it (empty for the chapter's start).
struct Place {
    int spineIndex = epub::kNoSpineIndex;
    std::string id;  // percent-decoded, as the document names it
    friend bool operator==(const Place&, const Place&) = default;
};

std::vector<Place> placesOf(const epub::TMyIndexList& MyIndexList);
std::vector<Place> placesOf(const epub::TMyPageList& MyPageList);

// The ids of the places in chapter `spine`, each once: what the page script
// is asked about.
std::vector<std::string> idsInChapter(const std::vector<Place>& places, int spine);

// The last place of the list that lies at or before the caret, which is in
// chapter currentSpine: a place of an earlier chapter, the start of the
// current one, or one of its ids that the page found at or before the caret
// (reachedIds). Places in no chapter never count. -1 when none does.
int lastPlaceAtOrBefore(const std::vector<Place>& places, int currentSpine,
                        const std::vector<std::string>& reachedIds);

// The window's lines: "Pagine totali del libro : " and the page count,
// "Pagina attuale nel libro : " and the current page, "Sezione attuale : "
// and the section, then "Pagina stampata attuale : " and the printed page
// when there is one.
std::string informationText(int totpage, int curpage, std::string_view section,
                            const std::optional<std::string>& printedPage);

}  // namespace infobook
