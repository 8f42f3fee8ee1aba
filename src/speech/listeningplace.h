// Where listening stopped, whichever voice was heard (the program's own or
// the book's recorded one), kept in "listening.bin" in the book folder so
// that the book, reopened, is listened to on from there.
//
// The file, little-endian as the program's other data files: the header
// "VOCE" as four UTF-16LE code units; the chapter's spine index, the element
// (counted in document order, as the view counts it) and the character of
// its text where listening stopped, 32 bits each, signed; then the id of the
// element the recorded voice was playing, as a text of the program's files
// (empty after the program's own voice), by which its clip is found again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/result.h"

namespace speech {

inline constexpr std::string_view kListeningPlaceFileName = "listening.bin";
inline constexpr std::string_view kListeningPlaceHeader{"V\0O\0C\0E\0", 8};

struct ListeningPlace {
    std::int32_t spine = 0;
    std::int32_t element = 0;
    std::int32_t character = 0;
    std::string id;  // of the element the recorded voice played; empty for the program's own voice
    friend bool operator==(const ListeningPlace&, const ListeningPlace&) = default;
};

std::string encodeListeningPlace(const ListeningPlace& place);
// The place in a file's bytes; NotAListeningPlace, with place left as it
// was, when the header differs, the bytes are too few or too many, or an
// index is negative.
Result decodeListeningPlace(std::string_view bytes, ListeningPlace& place);

// The file of a book folder (given without trailing separator).
std::string listeningPlacePath(std::string_view bookFolder);
// Missing, Unreadable or NotAListeningPlace, each naming the file, leave
// place as it was; so does a place outside a spine of `spineCount` entries
// (NotAListeningPlace).
Result readListeningPlace(std::string_view bookFolder, int spineCount, ListeningPlace& place);
// Replaces the book's file atomically; throws fileio::FileError on failure.
void writeListeningPlace(std::string_view bookFolder, const ListeningPlace& place);

// Where listening stopped in the open book, and whether "Leggi ad alta voce"
// goes on from there: it does while the caret stays where it was when the
// place was kept or, for a place kept at an earlier reading, where the
// book's first landing put it; once the reader has moved, listening starts
// where the reader is.
class KeptPlace {
public:
    // The caret's place (element, character); nothing without a caret.
    using Caret = std::optional<std::pair<int, int>>;

    // A book opened: the place kept at its last reading, if any.
    void openBook(const std::string& bookFolder, int spineCount);
    // A document was shown and landed on: chapter `spine` (-1 outside the
    // spine), the caret where the landing put it. The first one after the
    // opening tells where the reader starts.
    void landed(int spine, Caret caret);
    // Listening stopped here, the caret now as given: kept in the book
    // folder too. Throws fileio::FileError when the file cannot be written.
    void keep(const ListeningPlace& place, Caret caret);
    // The place to go on from, for the chapter shown and the caret there;
    // nothing when the reader has moved or the place is in another chapter.
    std::optional<ListeningPlace> resumable(int spine, Caret caret) const;
    // The book closes with the caret here: a place the reader has moved
    // away from is forgotten, its file removed, so that the book reopened
    // is listened to from where the reader was.
    void closeBook(Caret caret);

private:
    std::string bookFolder_;
    std::optional<ListeningPlace> kept_;
    Caret caretWhenKept_;
    bool firstLanding_ = false;
};

}  // namespace speech
