/*
 * Converts bookmark lists to and from the bookmark file's bytes and holds the rules for their
 * order, titles and places. The file is a header, a 16-bit count, and for each record a text title
 * followed by three 32-bit integers: chapter, offset and page. Reading goes through
 * tryReadWholeFile and then decodeBookmarks. Writing encodes the list and replaces the whole file
 * atomically.
 */
#include "search/bookmarks.h"

#include <algorithm>

#include "platform/binaryio.h"
#include "platform/fileio.h"

namespace bookmarks {

std::string encodeBookmarks(const TbkmRecordList& list) {
    std::string out(kHeader);
    // Records past 65535 are dropped so the count fits in 16 bits. For example, 70000 bookmarks
    // store only the first 65535.
    const size_t n = std::min<size_t>(list.items().size(), 0xFFFF);
    binaryio::putU16(out, static_cast<std::uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const TbkmRecord& r = list.items()[i];
        binaryio::putText(out, r.title);
        binaryio::putI32(out, r.spIndex);
        binaryio::putI32(out, r.offset);
        binaryio::putI32(out, r.page);
    }
    return out;
}

Result decodeBookmarks(std::string_view bytes, TbkmRecordList& list) {
    list.Clear();
    if (bytes.substr(0, kHeader.size()) != kHeader) return {ResultKind::NotABookmarkFile};
    binaryio::Reader in(bytes.substr(kHeader.size()));
    std::uint16_t count = 0;
    // A header with no count after it gives an empty list and success, not an error.
    if (!in.u16(count)) return {};
    for (std::uint16_t i = 0; i < count; ++i) {
        TbkmRecord r;
        // A truncated record ends the reading. The partial record is discarded, and the result is
        // still success.
        if (!in.text(r.title) || !in.i32(r.spIndex) || !in.i32(r.offset) || !in.i32(r.page)) break;
        list.Add(std::move(r));
    }
    return {};
}

std::string bookmarkFilePath(std::string_view epubfolderdoc) {
    return std::string(epubfolderdoc) + std::string(kFileName);
}

Result readBookmarkFile(const std::string& path, TbkmRecordList& list) {
    list.Clear();
    std::string bytes;
    // Missing or unreadable results are returned as they are, and the list is already empty.
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    Result decoded = decodeBookmarks(bytes, list);
    if (!decoded) decoded.subject = path;
    return decoded;
}

void writeBookmarkFile(const TbkmRecordList& list, const std::string& path) {
    fileio::writeWholeFileAtomic(fileio::toPath(path), encodeBookmarks(list));
}

void sortByPage(TbkmRecordList& list) {
    std::stable_sort(list.items().begin(), list.items().end(),
                     [](const TbkmRecord& a, const TbkmRecord& b) { return a.page < b.page; });
}

std::string bookmarkTitle(const epub::TMyIndexList& index, int currentSpine) {
    for (int i = 0; i < index.Count(); ++i) {
        const epub::TMyIndex& entry = index.Get(i);
        if (entry.spineIndex < currentSpine) continue;
        // When i is 0, the first entry is already beyond the chapter, and it is used rather than
        // nothing. For example, with entries at spines 2, 5 and 9 and currentSpine 6, the loop
        // reaches spine 9 and returns the entry at spine 5.
        if (entry.spineIndex == currentSpine || i == 0) return entry.Value;
        return index.Get(i - 1).Value;
    }
    return {};
}

int offsetInNewLayout(const pagination::ChapterText& before, const pagination::ChapterText& after, int offset) {
    // Elements are matched by their position in the list, so the two counts must agree.
    if (before.elements.size() != after.elements.size()) return offset;
    // The element standing highest at or above the offset, the outermost of
    // those that begin there (a paragraph before the words inside it).
    int found = -1;
    // found ends as the element with the greatest offsetTop that is not below offset. On ties the
    // first element is kept, which is the outer one. For example, tops 0, 120, 120 and 300 with
    // offset 200 give index 1.
    for (size_t i = 0; i < before.elements.size(); ++i)
        if (before.elements[i].offsetTop <= offset &&
            (found < 0 || before.elements[i].offsetTop > before.elements[static_cast<size_t>(found)].offsetTop))
            found = static_cast<int>(i);
    return found < 0 ? offset : after.elements[static_cast<size_t>(found)].offsetTop;
}

}  // namespace bookmarks
