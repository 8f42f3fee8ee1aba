// Where reading aloud stopped, kept in "readaloud.bin" in the book folder so
// that the book, reopened, is read on from there.
//
// The file, little-endian as the program's other data files: the header
// "VOCE" as four UTF-16LE code units, then the chapter's spine index, the
// element (counted in document order, as the view counts it) and the
// character of its text where the sentence begins, 32 bits each, signed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace speech {

inline constexpr std::string_view kListeningPlaceFileName = "readaloud.bin";
inline constexpr std::string_view kListeningPlaceHeader{"V\0O\0C\0E\0", 8};
inline constexpr size_t kListeningPlaceFileSize = 20;

struct ListeningPlace {
    std::int32_t spine = 0;
    std::int32_t element = 0;
    std::int32_t character = 0;
    friend bool operator==(const ListeningPlace&, const ListeningPlace&) = default;
};

std::string encodeListeningPlace(const ListeningPlace& place);
// The place in a file's bytes; NotAListeningPlace, with place left as it
// was, when the header differs or the bytes are too few. Bytes after the
// place are ignored.
Result decodeListeningPlace(std::string_view bytes, ListeningPlace& place);

// The file of a book folder (given without trailing separator).
std::string listeningPlacePath(std::string_view bookFolder);
// Missing, Unreadable or NotAListeningPlace, each naming the file, leave
// place as it was; so does a place outside a spine of `spineCount` entries
// or before any element (NotAListeningPlace).
Result readListeningPlace(std::string_view bookFolder, int spineCount, ListeningPlace& place);
// Replaces the book's file atomically; throws fileio::FileError on failure.
void writeListeningPlace(std::string_view bookFolder, const ListeningPlace& place);

}  // namespace speech
