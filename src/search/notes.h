// The reader's notes on a book: a few words kept at a place of a chapter,
// with the time they were written, in the file "notefile.bin" of the book
// folder. A place is an element of the chapter, counted in document order,
// and a character of that element's text: it depends on the chapter alone,
// so a change of the font size, which moves every pixel, keeps it.
//
// The file, little-endian as the program's other data files: the header
// "NOTE" as four UTF-16LE code units, a 16-bit count, then each note: its
// text (16-bit byte length, UTF-16LE units), the chapter's spine index, the
// element, the character and the element among the chapter's measured
// elements (32 bits each, signed), and the time (a double: days since
// 1899-12-30, local time, as the catalogue keeps it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "epub/bookmodel.h"
#include "platform/result.h"
#include "viewer/pagination.h"

namespace notes {

inline constexpr std::string_view kFileName = "notefile.bin";
inline constexpr std::string_view kHeader{"N\0O\0T\0E\0", 8};
// The longest text a note keeps: what the file's 16-bit length holds.
inline constexpr size_t kMaxTextUnits = 0xFFFF / 2;

struct TNote {
    std::int32_t spIndex = 0;    // chapter, as a spine index
    std::int32_t element = 0;    // element of the chapter, in document order
    std::int32_t character = 0;  // character of the element's text
    // The same element among those the counting of pages keeps of the
    // chapter, whose place gives the note's page; -1 when it has none.
    std::int32_t measuredElement = -1;
    double time = 0;             // when it was written or last changed
    std::u16string text;
    friend bool operator==(const TNote&, const TNote&) = default;
};

using TNoteList = epub::TRecordList<TNote>;

// The file's bytes. A text longer than kMaxTextUnits is cut to fit; more
// than 65535 notes are not stored.
std::string encodeNotes(const TNoteList& list);
// The notes in a file's bytes, into list (emptied first); NotANoteFile when
// the header is not "NOTE". A file that ends inside a note keeps the whole
// notes before it.
Result decodeNotes(std::string_view bytes, TNoteList& list);

// The file of a book folder (given without trailing separator).
std::string noteFilePath(std::string_view epubFolder);
// Reads the book's file into list (emptied first). Missing, Unreadable or
// NotANoteFile, each naming the file, leave it empty.
Result readNoteFile(const std::string& path, TNoteList& list);
// Replaces the file atomically; throws fileio::FileError on failure.
void writeNoteFile(const TNoteList& list, const std::string& path);

// Book order: by chapter, element and character; notes at one place keep
// their order.
void sortInBookOrder(TNoteList& list);

// The page of the whole book a note is on, as the pages are counted now:
// that of its element's top; nothing when its chapter or element was not
// measured.
std::optional<int> notePage(const pagination::TMyChapterList& chapters, const TNote& note, int pageHeight);

}  // namespace notes
