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

std::optional<ReadingPosition> decodeReadingPosition(std::string_view bytes) {
    if (bytes.size() < kFileSize || bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    ReadingPosition position;
    binaryio::Reader in(bytes.substr(kHeader.size()));
    in.i32(position.offset);
    in.i32(position.spine);
    return position;
}

std::string readingPositionPath(std::string_view epubFolder) {
    return std::string(epubFolder) + "/" + std::string(kFileName);
}

std::optional<ReadingPosition> readReadingPosition(std::string_view epubFolder, int spineCount) {
    std::string bytes;
    if (!fileio::tryReadWholeFile(fileio::toPath(readingPositionPath(epubFolder)), bytes))
        return std::nullopt;
    const std::optional<ReadingPosition> position = decodeReadingPosition(bytes);
    if (!position || position->spine < 0 || position->spine >= spineCount) return std::nullopt;
    return position;
}

void writeReadingPosition(std::string_view epubFolder, const ReadingPosition& position) {
    fileio::writeWholeFileAtomic(fileio::toPath(readingPositionPath(epubFolder)),
                                 encodeReadingPosition(position));
}

}  // namespace readingposition
