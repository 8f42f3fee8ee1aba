// The reader of the place where reading aloud stopped, on arbitrary
// readaloud.bin bytes, from memory and from a book folder. The first byte is
// the spine's length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "speech/listeningplace.h"

namespace {

using fuzzsupport::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int spineCount = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    speech::ListeningPlace decoded;
    const Result decoding = speech::decodeListeningPlace(bytes, decoded);
    check(decoding || decoding.kind == ResultKind::NotAListeningPlace);
    if (decoding) {
        check(bytes.size() >= speech::kListeningPlaceFileSize);
        check(speech::encodeListeningPlace(decoded) == bytes.substr(0, speech::kListeningPlaceFileSize));
    }

    const auto book = fuzzsupport::scratchFolder() / "book.epub";
    const std::string folder = book.string();
    fuzzsupport::writeFile(speech::listeningPlacePath(folder), bytes);
    speech::ListeningPlace read;
    if (speech::readListeningPlace(folder, spineCount, read)) {
        check(decoding && read == decoded);
        check(read.spine >= 0 && read.spine < spineCount && read.element >= 0 && read.character >= 0);
    }
    return 0;
}
