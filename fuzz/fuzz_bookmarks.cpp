// The bookmark-file reader on arbitrary bkmfile.bin bytes, from memory and
// from a package folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_common.h"
#include "search/bookmarks.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = bookmarks::decodeBookmarks(bytes);
    if (decoded) {
        // What was read writes back to a file that reads the same.
        const std::string again = bookmarks::encodeBookmarks(*decoded);
        const auto reread = bookmarks::decodeBookmarks(again);
        check(reread && reread->items() == decoded->items());
        check(again.size() <= bytes.size() || decoded->Count() == 0);
    }

    const std::string path = bookmarks::bookmarkFilePath((fuzzsupport::scratchFolder() / "").string());
    fuzzsupport::writeFile(path, bytes);
    bookmarks::TbkmRecordList list;
    const bookmarks::FileRead read = bookmarks::readBookmarkFile(path, list);
    check((read == bookmarks::FileRead::Read) == decoded.has_value());
    if (decoded) check(list.items() == decoded->items());
    return 0;
}
