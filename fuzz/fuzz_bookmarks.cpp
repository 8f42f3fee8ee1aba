// The bookmark-file reader on arbitrary bkmfile.bin bytes, from memory and
// from a package folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_common.h"
#include "search/bookmarks.h"

namespace {

using fuzzsupport::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bookmarks::TbkmRecordList decoded;
    const Result decoding = bookmarks::decodeBookmarks(bytes, decoded);
    check(decoding || (decoding.kind == ResultKind::NotABookmarkFile && decoded.Empty()));
    if (decoding) {
        // What was read writes back to a file that reads the same.
        const std::string again = bookmarks::encodeBookmarks(decoded);
        bookmarks::TbkmRecordList reread;
        check(bookmarks::decodeBookmarks(again, reread) && reread.items() == decoded.items());
        check(again.size() <= bytes.size() || decoded.Count() == 0);
    }

    const std::string path = bookmarks::bookmarkFilePath((fuzzsupport::scratchFolder() / "").string());
    fuzzsupport::writeFile(path, bytes);
    bookmarks::TbkmRecordList list;
    const Result read = bookmarks::readBookmarkFile(path, list);
    check(read.kind == decoding.kind);
    check(list.items() == decoded.items());
    return 0;
}
