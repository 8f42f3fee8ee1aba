// The counted pages of a book, remembered in "pages.bin" in its book folder
// so that a reopening need not count them again: what measuring gave of
// every chapter (its height as laid out, its text and the place of its
// elements), with what it was laid out by. The file is only a memory:
// whatever does not match the book as it is now, or cannot be read, is
// counted anew.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "viewer/pagination.h"
#include "viewer/stylesheet.h"

namespace pagecache {

inline constexpr std::string_view kFileName = "pages.bin";
// "PAGES" as UTF-16LE code units.
inline constexpr std::string_view kHeader{"P\0A\0G\0E\0S\0", 10};

// What lays every chapter out alike: the view's size, the reader's zoom and
// colour scheme, and a digest of the rules the views lay over the book and
// of how measuring reads a chapter.
struct Layout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t zoom = 100;
    std::int32_t color = 0;  // the scheme's number
    std::uint64_t rules = 0;
    friend bool operator==(const Layout&, const Layout&) = default;
};

// The layout for a view of this size and style, the rules made from the
// whole style (its appearance and colours of one's own too) in the digest;
// `rules` is everything else that decides how a chapter is laid out and
// measured (see viewer::layoutRules).
Layout layoutFor(int width, int height, const stylesheet::ReaderStyle& style, std::string_view rules);

// A chapter file as it was when counted: its spine path, size in bytes (-1
// when there was no such file) and modification time in nanoseconds.
struct ChapterFile {
    std::string href;
    std::int64_t size = -1;
    std::int64_t modified = 0;
    friend bool operator==(const ChapterFile&, const ChapterFile&) = default;
};

// The chapter file of this spine path as it is now.
ChapterFile chapterFile(std::string_view packageFolder, const std::string& href);

// One chapter of the file, at its spine index.
struct RememberedChapter {
    ChapterFile file;
    pagination::MeasuredChapter measured;
    friend bool operator==(const RememberedChapter&, const RememberedChapter&) = default;
};

struct PageFile {
    Layout layout;
    std::vector<RememberedChapter> chapters;  // the first chapters of the spine, in order
};

// The file's bytes: header, layout, chapter count, then for each counted
// chapter its file (path, size, time), its height, its text (32-bit byte
// length) and its elements (count, then start, end and offsetTop each).
// files[i] is the file chapter i was counted from; chapters beyond either
// list are not written.
std::string encodePages(const Layout& layout, const std::vector<ChapterFile>& files,
                        const pagination::TMyChapterList& chapters);

// The file in bytes, into pages; NotAPageFile, with pages left as it was,
// for a wrong header, bytes cut short or left over, or a size beyond what
// the bytes hold (a chapter of negative height, an element outside its
// text).
Result decodePages(std::string_view bytes, PageFile& pages);

// What of a remembered count still holds for the book now, by spine index:
// a chapter's measure where the layout is the same and its file is the one
// counted, nothing where it must be counted anew. `files` are the book's
// chapter files now; the result has one place for each.
std::vector<std::optional<pagination::MeasuredChapter>> stillValid(PageFile pages, const Layout& layout,
                                                                   const std::vector<ChapterFile>& files);

// The file of a book folder (given without trailing separator).
std::string pageFilePath(std::string_view epubFolder);

// Reads the book's file: Missing, Unreadable or NotAPageFile, each naming
// the file, leave pages as it was.
Result readPageFile(std::string_view epubFolder, PageFile& pages);

// Replaces the book's file atomically; throws fileio::FileError on failure.
void writePageFile(std::string_view epubFolder, const Layout& layout, const std::vector<ChapterFile>& files,
                   const pagination::TMyChapterList& chapters);

// The pages of a book as its folder remembers them, for a book that is not
// open: the chapters counted at the last reading, from the first on as far
// as each still holds for its chapter file now, at the page height they
// were counted at. No chapters when the file is missing, damaged or holds
// nothing of the book as it is.
struct RememberedPages {
    pagination::TMyChapterList chapters;
    int pageHeight = 0;
};
RememberedPages rememberedPages(std::string_view epubFolder, std::string_view packageFolder,
                                const std::vector<std::string>& spineHrefs);

}  // namespace pagecache
