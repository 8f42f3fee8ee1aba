// The reader of the remembered pages on arbitrary pages.bin bytes, from
// memory and from a book folder, and what of them holds for a book.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_common.h"
#include "viewer/pagecache.h"

namespace {

using fuzzsupport::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pagecache::PageFile decoded;
    const Result decoding = pagecache::decodePages(bytes, decoded);
    check(decoding || (decoding.kind == ResultKind::NotAPageFile && decoded.chapters.empty()));
    if (decoding) {
        // What was read writes back to a file that reads the same, and
        // every chapter's elements lie in its text.
        pagination::TMyChapterList chapters;
        std::vector<pagecache::ChapterFile> files;
        for (const pagecache::RememberedChapter& c : decoded.chapters) {
            check(c.measured.scrollHeight >= 0);
            for (const pagination::ElementBox& e : c.measured.content.elements)
                check(0 <= e.start && e.start <= e.end && e.end <= static_cast<int>(c.measured.content.text.size()));
            pagination::addChapter(chapters, c.measured.scrollHeight, decoded.layout.height, false, c.measured.content);
            files.push_back(c.file);
        }
        const std::string again = pagecache::encodePages(decoded.layout, files, chapters);
        check(again.size() <= bytes.size());
        pagecache::PageFile reread;
        check(pagecache::decodePages(again, reread) && reread.layout == decoded.layout &&
              reread.chapters == decoded.chapters);
        // Each chapter holds for a book whose files are the ones counted.
        for (const auto& chapter : pagecache::stillValid(decoded, decoded.layout, files)) check(chapter.has_value());
    }

    const auto book = fuzzsupport::scratchFolder() / "book.epub";
    const std::string folder = book.string();
    fuzzsupport::writeFile(pagecache::pageFilePath(folder), bytes);
    pagecache::PageFile read;
    const Result reading = pagecache::readPageFile(folder, read);
    check(reading.kind == decoding.kind);
    check(read.layout == decoded.layout && read.chapters == decoded.chapters);
    return 0;
}
