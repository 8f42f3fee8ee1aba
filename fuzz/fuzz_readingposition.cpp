// The reading-position reader on arbitrary autobookmark.bin bytes, from
// memory and from a book folder. The first byte is the spine's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_common.h"
#include "viewer/readingposition.h"

namespace {

using fuzzsupport::check;

}  // namespace

// The first byte is taken as the spine's length, 0 to 255, and the rest as the file's bytes. An
// empty input has no such byte, so it returns at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int spineCount = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    readingposition::ReadingPosition decoded;
    const Result decoding = readingposition::decodeReadingPosition(bytes, decoded);
    check(decoding || decoding.kind == ResultKind::NotAReadingPosition);
    if (decoding) {
        check(bytes.size() >= readingposition::kFileSize);
        // A successful decode must re-encode to exactly the first kFileSize bytes, so any bytes
        // past that length play no part in the decoded position.
        check(readingposition::encodeReadingPosition(decoded) == bytes.substr(0, readingposition::kFileSize));
    }

    const auto book = fuzzsupport::scratchFolder() / "book.epub";
    const std::string folder = book.string();
    fuzzsupport::writeFile(readingposition::readingPositionPath(folder), bytes);
    readingposition::ReadingPosition read;
    // Reading from the folder may fail where decoding succeeded. When it succeeds, it must agree
    // with the decode and hold a spine index inside 0 to spineCount - 1.
    if (readingposition::readReadingPosition(folder, spineCount, read)) {
        check(decoding && read == decoded);
        check(read.spine >= 0 && read.spine < spineCount);
    }
    return 0;
}
