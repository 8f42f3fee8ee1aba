// The catalogue reader on arbitrary library.bin bytes, from memory and from
// a file. What it loads must save and load back unchanged, and every date it
// holds must be shown and sorted without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_common.h"
#include "shell/catalogue.h"

namespace {

using fuzzsupport::check;

// Two lists match when they have the same count and, at each index, the same Title, Author, Folder
// and Newbook; ReadDate is compared as raw bytes with memcmp, so the dates must be stored
// identically.
bool sameRecords(const TlibRecordList& a, const TlibRecordList& b) {
    if (a.Count() != b.Count()) return false;
    for (size_t i = 0; i < a.Count(); ++i) {
        const TlibRecord &x = a.Get(i), &y = b.Get(i);
        if (x.Title != y.Title || x.Author != y.Author || x.Folder != y.Folder || x.Newbook != y.Newbook ||
            std::memcmp(&x.ReadDate, &y.ReadDate, sizeof x.ReadDate) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TlibRecordList list;
    // Bytes that do not decode must fail only as NotACatalogue, and must leave the list empty.
    const Result load = decodeCatalogue(bytes, list);
    check(load || load.kind == ResultKind::NotACatalogue);
    if (!load) check(list.Empty());

    const auto path = fuzzsupport::scratchFolder() / kLibraryFileName;
    fuzzsupport::writeFile(path, bytes);
    TlibRecordList fromFile;
    // Reading the same bytes from library.bin in the scratch folder must give the same result kind
    // and the same records as decoding them from memory.
    check(loadLibraryFile(fromFile, path.string()).kind == load.kind);
    check(sameRecords(list, fromFile));
    if (!load) return 0;

    // The records loaded encode, decode back to equal records, and encode again to the same bytes.
    const std::string encoded = encodeCatalogue(list);
    TlibRecordList again;
    check(static_cast<bool>(decodeCatalogue(encoded, again)));
    check(sameRecords(list, again));
    check(encodeCatalogue(again) == encoded);

    for (size_t i = 0; i < list.Count(); ++i) {
        // Each loaded date is shown as either an empty string or exactly 16 characters.
        const std::string shown = formatReadDate(list.Get(i).ReadDate);
        check(shown.empty() || shown.size() == 16);
    }
    list.SortByReadDate();
    // After sorting, compareReadDate sees no neighbouring pair out of order.
    for (size_t i = 1; i < list.Count(); ++i) check(compareReadDate(list.Get(i - 1), list.Get(i)) <= 0);
    return 0;
}
