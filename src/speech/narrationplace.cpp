/*
 * Turns a narration place into bytes and back, and keeps it as a file in a book folder.
 * encodeNarrationPlace writes the header, two 32-bit integers and the element as UTF-16 text.
 * decodeNarrationPlace checks that same layout and fills the caller's place only when all of it
 * reads. readNarrationPlace and writeNarrationPlace join these to fileio through
 * narrationPlacePath.
 */
#include "speech/narrationplace.h"

#include "platform/binaryio.h"
#include "platform/fileio.h"
#include "platform/textconv.h"

namespace narrationplace {

std::string encodeNarrationPlace(const NarrationPlace& place) {
    std::string out(kHeader);
    binaryio::putI32(out, place.spine);
    binaryio::putI32(out, place.clip);
    binaryio::putText(out, text::utf8ToUtf16(place.element));
    return out;
}

Result decodeNarrationPlace(std::string_view bytes, NarrationPlace& place) {
    if (bytes.substr(0, kHeader.size()) != kHeader) return {ResultKind::NotANarrationPlace};
    binaryio::Reader in(bytes.substr(kHeader.size()));
    NarrationPlace found;
    std::u16string element;
    // Every field must read, no byte may be left over and both indices must be non-negative; any
    // failure returns before place is touched.
    if (!in.i32(found.spine) || !in.i32(found.clip) || !in.text(element) || in.left() != 0 || found.spine < 0 ||
        found.clip < 0)
        return {ResultKind::NotANarrationPlace};
    found.element = text::utf16ToUtf8(element);
    // The caller's place changes only here, after every check passed.
    place = std::move(found);
    return {};
}

std::string narrationPlacePath(std::string_view epubFolder) {
    return std::string(epubFolder) + "/" + std::string(kFileName);
}

Result readNarrationPlace(std::string_view epubFolder, NarrationPlace& place) {
    const std::string path = narrationPlacePath(epubFolder);
    std::string bytes;
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    // A decoding failure is returned with the file's path, so the caller can name the file.
    if (!decodeNarrationPlace(bytes, place)) return {ResultKind::NotANarrationPlace, path};
    return {};
}

void writeNarrationPlace(std::string_view epubFolder, const NarrationPlace& place) {
    fileio::writeWholeFileAtomic(fileio::toPath(narrationPlacePath(epubFolder)), encodeNarrationPlace(place));
}

}  // namespace narrationplace
