// The reader of narration.bin, where the recorded voice stopped, on
// arbitrary bytes, from memory and from a book folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "speech/narrationplace.h"

namespace {

using fuzzsupport::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    narrationplace::NarrationPlace decoded;
    const Result decoding = narrationplace::decodeNarrationPlace(bytes, decoded);
    check(decoding || decoding.kind == ResultKind::NotANarrationPlace);
    if (decoding) {
        check(decoded.spine >= 0 && decoded.clip >= 0);
        // What was read writes a file that reads the same, never longer.
        const std::string again = narrationplace::encodeNarrationPlace(decoded);
        check(again.size() <= bytes.size());
        narrationplace::NarrationPlace reread;
        check(narrationplace::decodeNarrationPlace(again, reread) && reread == decoded);
    }
    const auto book = fuzzsupport::scratchFolder() / "book.epub";
    fuzzsupport::writeFile(narrationplace::narrationPlacePath(book.string()), bytes);
    narrationplace::NarrationPlace read;
    const Result reading = narrationplace::readNarrationPlace(book.string(), read);
    check(bool(reading) == bool(decoding));
    if (reading) check(read == decoded);
    return 0;
}
