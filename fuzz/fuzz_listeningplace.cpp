// The reader of the place where listening stopped, on arbitrary
// listening.bin bytes, from memory and from a book folder. The first byte is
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
        check(decoded.spine >= 0 && decoded.element >= 0 && decoded.character >= 0);
        // What was read writes a file that reads the same, never longer.
        const std::string again = speech::encodeListeningPlace(decoded);
        check(again.size() <= bytes.size());
        speech::ListeningPlace reread;
        check(speech::decodeListeningPlace(again, reread) && reread == decoded);
    }

    const auto book = fuzzsupport::scratchFolder() / "book.epub";
    const std::string folder = book.string();
    fuzzsupport::writeFile(speech::listeningPlacePath(folder), bytes);
    speech::ListeningPlace read;
    const Result reading = speech::readListeningPlace(folder, spineCount, read);
    check(bool(reading) == (decoding && decoded.spine < spineCount));
    if (reading) check(read == decoded);
    return 0;
}
