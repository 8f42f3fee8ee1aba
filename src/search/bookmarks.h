// The bookmarks of a book: the records, the file "bkmfile.bin" in the
// package folder, and the rules for a new bookmark's title and for the
// order of the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "epub/bookmodel.h"
#include "platform/result.h"
#include "viewer/pagination.h"

namespace bookmarks {

inline constexpr std::string_view kFileName = "bkmfile.bin";
// "BKLVF" as UTF-16LE code units.
inline constexpr std::string_view kHeader{"B\0K\0L\0V\0F\0", 10};

struct TbkmRecord {
    std::int32_t spIndex = 0;  // chapter, as a spine index
    std::int32_t offset = 0;   // vertical offset in the chapter, pixels
    std::int32_t page = 0;     // page of the whole book when it was set
    std::u16string title;
    friend bool operator==(const TbkmRecord&, const TbkmRecord&) = default;
};

using TbkmRecordList = epub::TRecordList<TbkmRecord>;

// The file's bytes: header, 16-bit count, the records in list order. A
// title longer than the 16-bit length field holds is cut to fit; more than
// 65535 bookmarks are not stored.
std::string encodeBookmarks(const TbkmRecordList& list);

// The bookmarks in a file's bytes, into list (emptied first); NotABookmarkFile
// when the header is not "BKLVF". A file that ends inside a record keeps the
// whole records before it.
Result decodeBookmarks(std::string_view bytes, TbkmRecordList& list);

// The file of a book, in its package folder (which ends with a separator).
std::string bookmarkFilePath(std::string_view epubfolderdoc);

// Reads the book's file into list (emptied first). Missing, Unreadable or
// NotABookmarkFile, each naming the file, leave it empty.
Result readBookmarkFile(const std::string& path, TbkmRecordList& list);
// Replaces the file atomically; throws fileio::FileError on failure.
void writeBookmarkFile(const TbkmRecordList& list, const std::string& path);

// Smaller pages first; bookmarks of one page keep their order.
void sortByPage(TbkmRecordList& list);

// The title of a bookmark set in chapter currentSpine: the entry of the
// table of contents for that chapter, or the entry before the first one
// beyond it; empty when no entry reaches the chapter.
std::string bookmarkTitle(const epub::TMyIndexList& index, int currentSpine);

// A bookmark's offset once its chapter is laid out anew (another typeface,
// spacing or margins): where the new count puts the element it was in, the
// last one at or above it as the chapter was counted before. A chapter whose
// elements do not match (another file) keeps the offset.
int offsetInNewLayout(const pagination::ChapterText& before, const pagination::ChapterText& after, int offset);

}  // namespace bookmarks
