#include "speech/listeningplace.h"

#include "platform/binaryio.h"
#include "platform/fileio.h"

namespace speech {

std::string encodeListeningPlace(const ListeningPlace& place) {
    std::string out(kListeningPlaceHeader);
    binaryio::putI32(out, place.spine);
    binaryio::putI32(out, place.element);
    binaryio::putI32(out, place.character);
    return out;
}

Result decodeListeningPlace(std::string_view bytes, ListeningPlace& place) {
    if (bytes.size() < kListeningPlaceFileSize || bytes.substr(0, kListeningPlaceHeader.size()) != kListeningPlaceHeader)
        return {ResultKind::NotAListeningPlace};
    binaryio::Reader in(bytes.substr(kListeningPlaceHeader.size()));
    ListeningPlace read;
    in.i32(read.spine);
    in.i32(read.element);
    in.i32(read.character);
    place = read;
    return {};
}

std::string listeningPlacePath(std::string_view bookFolder) {
    return std::string(bookFolder) + "/" + std::string(kListeningPlaceFileName);
}

Result readListeningPlace(std::string_view bookFolder, int spineCount, ListeningPlace& place) {
    const std::string path = listeningPlacePath(bookFolder);
    std::string bytes;
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    ListeningPlace found;
    if (!decodeListeningPlace(bytes, found) || found.spine < 0 || found.spine >= spineCount || found.element < 0 ||
        found.character < 0)
        return {ResultKind::NotAListeningPlace, path};
    place = found;
    return {};
}

void writeListeningPlace(std::string_view bookFolder, const ListeningPlace& place) {
    fileio::writeWholeFileAtomic(fileio::toPath(listeningPlacePath(bookFolder)), encodeListeningPlace(place));
}

}  // namespace speech
