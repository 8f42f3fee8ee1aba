// Where the recorded voice stopped, kept in "narration.bin" in the book
// folder so that a reopened book plays on from that clip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace narrationplace {

inline constexpr std::string_view kFileName = "narration.bin";
// "NARR" as UTF-16LE code units.
inline constexpr std::string_view kHeader{"N\0A\0R\0R\0", 8};

struct NarrationPlace {
    std::int32_t spine = 0;  // the chapter's spine index
    std::int32_t clip = 0;   // the clip's place in the chapter's overlay
    // The clip's text element, so that a clip found at another place of a
    // changed overlay is still found.
    std::string element;
    friend bool operator==(const NarrationPlace&, const NarrationPlace&) = default;
};

// Header, spine index, clip (32-bit little-endian) and the element's id as
// a text of the program's files.
std::string encodeNarrationPlace(const NarrationPlace& place);

// The place in a file's bytes. NotANarrationPlace, place left as it was,
// for a wrong header, bytes cut short or left over, or a negative index.
Result decodeNarrationPlace(std::string_view bytes, NarrationPlace& place);

// The file of a book folder (given without trailing separator).
std::string narrationPlacePath(std::string_view epubFolder);

// Missing, Unreadable or NotANarrationPlace (naming the file) leave place
// as it was.
Result readNarrationPlace(std::string_view epubFolder, NarrationPlace& place);

// Replaces the book's file atomically; throws fileio::FileError on failure.
void writeNarrationPlace(std::string_view epubFolder, const NarrationPlace& place);

}  // namespace narrationplace
