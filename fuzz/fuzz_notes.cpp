// The notes-file reader on arbitrary notefile.bin bytes, from memory and
// from a book folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_common.h"
#include "search/notes.h"

namespace {

using fuzzsupport::check;

// Notes compared bit for bit: a time read back as NaN is still the same note.
bool same(const notes::TNoteList& a, const notes::TNoteList& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        const notes::TNote& x = a.Get(i);
        const notes::TNote& y = b.Get(i);
        if (x.spIndex != y.spIndex || x.element != y.element || x.character != y.character ||
            x.measuredElement != y.measuredElement || x.text != y.text ||
            std::memcmp(&x.time, &y.time, sizeof x.time) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    notes::TNoteList decoded;
    const Result decoding = notes::decodeNotes(bytes, decoded);
    check(decoding || (decoding.kind == ResultKind::NotANoteFile && decoded.Empty()));
    if (decoding) {
        // What was read writes back to a file that reads the same.
        const std::string again = notes::encodeNotes(decoded);
        notes::TNoteList reread;
        check(notes::decodeNotes(again, reread) && same(reread, decoded));
        check(again.size() <= bytes.size() || decoded.Count() == 0);
        notes::sortInBookOrder(reread);
        check(reread.Count() == decoded.Count());
    }

    const std::string path = notes::noteFilePath(fuzzsupport::scratchFolder().string());
    fuzzsupport::writeFile(path, bytes);
    notes::TNoteList list;
    const Result read = notes::readNoteFile(path, list);
    check(read.kind == decoding.kind);
    check(same(list, decoded));
    return 0;
}
