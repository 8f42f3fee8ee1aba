/*
 * Stores the reading position in a file inside the book's folder: a fixed header, then the offset
 * and the spine as 32-bit integers. A file is read back only when its header matches and its spine
 * is one of the book's chapters.
 */
#include "viewer/readingposition.h"

#include "platform/binaryio.h"
#include "platform/fileio.h"

namespace readingposition {

std::string encodeReadingPosition(const ReadingPosition& position) {
    std::string out(kHeader);
    binaryio::putI32(out, position.offset);
    binaryio::putI32(out, position.spine);
    return out;
}

Result decodeReadingPosition(std::string_view bytes, ReadingPosition& position) {
    // A short buffer or a wrong header is refused before any integer is read. Bytes past kFileSize
    // are not checked.
    if (bytes.size() < kFileSize || bytes.substr(0, kHeader.size()) != kHeader)
        return {ResultKind::NotAReadingPosition};
    binaryio::Reader in(bytes.substr(kHeader.size()));
    in.i32(position.offset);
    in.i32(position.spine);
    return {};
}

std::string readingPositionPath(std::string_view epubFolder) {
    return std::string(epubFolder) + "/" + std::string(kFileName);
}

Result readReadingPosition(std::string_view epubFolder, int spineCount, ReadingPosition& position) {
    const std::string path = readingPositionPath(epubFolder);
    std::string bytes;
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    ReadingPosition found;
    // Decoding fills found, never position. position is written only after every check passes, so
    // any failure leaves the caller's value as it was.
    if (!decodeReadingPosition(bytes, found)) return {ResultKind::NotAReadingPosition, path};
    if (found.spine < 0 || found.spine >= spineCount)
        return {ResultKind::NoSuchChapter, path, "chapter " + std::to_string(found.spine)};
    position = found;
    return {};
}

void writeReadingPosition(std::string_view epubFolder, const ReadingPosition& position) {
    // The whole file is written atomically, replacing any position kept before.
    fileio::writeWholeFileAtomic(fileio::toPath(readingPositionPath(epubFolder)),
                                 encodeReadingPosition(position));
}

}  // namespace readingposition
