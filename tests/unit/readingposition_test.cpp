/*
 * Tests the reading-position format and its file: a position is encoded as a fixed six-byte header
 * followed by two 32-bit little-endian numbers, offset then spine, and decoded back from those
 * bytes. writeReadingPosition and readReadingPosition store that encoding as autobookmark.bin
 * inside a book's folder. The read also refuses a spine outside the book's chapter count.
 */
#include "testfolder.h"
#include "viewer/readingposition.h"

#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using readingposition::ReadingPosition;

namespace {

// Builds a byte string from values 0 to 255, so the header and the number bytes, zeros included,
// can be written out one by one.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The six header bytes every encoded position begins with; the decode cases change a single one of
// them to show the whole file is then refused.
const std::string kBkm = bytes({0x42, 0x00, 0x4B, 0x00, 0x4D, 0x00});

// The position in bytes; nothing when they are refused as no reading position.
std::optional<ReadingPosition> decoded(std::string_view bytes) {
    ReadingPosition position;
    const Result result = readingposition::decodeReadingPosition(bytes, position);
    // A refusal is expected only as NotAReadingPosition; any other kind fails the test here.
    if (result) return position;
    EXPECT_EQ(result.kind, ResultKind::NotAReadingPosition);
    return std::nullopt;
}

// The book's position as read from its file, or the kind of failure.
struct Read {
    ResultKind kind;
    ReadingPosition position;
    friend bool operator==(const Read&, const Read&) = default;
};
Read readBack(const std::string& book, int spineCount) {
    // Prefilled with -7 so that comparing with kUntouched shows a failing read left the output
    // alone.
    ReadingPosition position{-7, -7};  // left as it is by a failure
    const Result result = readingposition::readReadingPosition(book, spineCount, position);
    return {result.kind, position};
}
const ReadingPosition kUntouched{-7, -7};

TEST(ReadingPosition, EncodesFourteenLittleEndianBytes) {
    // The offset comes first: 1234 is 0x04D2, written low byte first as 0xD2, 0x04; -1 is four
    // 0xFF bytes; INT32_MIN sets only the top bit of its fourth byte.
    const std::pair<ReadingPosition, std::string> cases[] = {
        {{0, 0}, kBkm + bytes({0, 0, 0, 0, 0, 0, 0, 0})},
        {{1234, 7}, kBkm + bytes({0xD2, 0x04, 0, 0, 7, 0, 0, 0})},
        {{-1, 2}, kBkm + bytes({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0})},
        {{0x12345678, 0x7FFFFFFF}, kBkm + bytes({0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F})},
        {{INT32_MIN, 256}, kBkm + bytes({0, 0, 0, 0x80, 0, 1, 0, 0})},
    };
    for (const auto& [position, expected] : cases) {
        EXPECT_EQ(readingposition::encodeReadingPosition(position), expected) << position.offset;
        EXPECT_EQ(decoded(expected), position) << position.offset;
    }
}

TEST(ReadingPosition, DecodesOnlyFilesWithHeaderAndBothNumbers) {
    // A valid file needs all 14 bytes; bytes beyond them are ignored, while shorter input or a
    // changed header byte is refused.
    const std::string valid = kBkm + bytes({10, 0, 0, 0, 3, 0, 0, 0});
    const std::pair<std::string, std::optional<ReadingPosition>> cases[] = {
        {valid, ReadingPosition{10, 3}},
        {valid + "trailing", ReadingPosition{10, 3}},
        {"", std::nullopt},
        {"BKM" + bytes({10, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}), std::nullopt},  // 8-bit header
        {bytes({0x62, 0x00, 0x4B, 0x00, 0x4D, 0x00, 10, 0, 0, 0, 3, 0, 0, 0}), std::nullopt},
        {bytes({0x42, 0x00, 0x4B, 0x00, 0x4D, 0x01, 10, 0, 0, 0, 3, 0, 0, 0}), std::nullopt},
        {valid.substr(0, 13), std::nullopt},
        {valid.substr(0, 10), std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(decoded(input), expected) << input.size();
}

TEST(ReadingPosition, EveryPrefixOfAValidFileIsReadSafely) {
    const std::string valid = readingposition::encodeReadingPosition({4321, 12});
    for (size_t n = 0; n <= valid.size(); ++n) {
        // An exact-size heap copy, so a read past the end is caught by the sanitizer.
        const auto copy = std::make_unique<char[]>(n == 0 ? 1 : n);
        // Only n bytes are copied; for n of 0 one byte is allocated, but the view still has length
        // zero.
        std::copy_n(valid.data(), n, copy.get());
        const auto position = decoded(std::string_view(copy.get(), n));
        if (n < valid.size())
            EXPECT_FALSE(position.has_value()) << n;
        else
            EXPECT_EQ(position, (ReadingPosition{4321, 12}));
    }
}

class ReadingPositionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        book_ = folder_.str() + "/Libro \xC3\xA8.epub";
        fs::create_directories(fileio::toPath(book_));
    }
    fs::path file() const { return fileio::toPath(book_ + "/autobookmark.bin"); }

    TestFolder folder_;
    std::string book_;
};

TEST_F(ReadingPositionFiles, WrittenAndReadBack) {
    readingposition::writeReadingPosition(book_, {900, 2});
    // 900 is 0x0384, stored as 0x84, 0x03; spine 2 follows in the next four bytes.
    EXPECT_EQ(fileio::readWholeFile(file()), kBkm + bytes({0x84, 0x03, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(readBack(book_, 3), (Read{ResultKind::Ok, {900, 2}}));
    int entries = 0;
    // A single entry: the write leaves no temporary file beside autobookmark.bin.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fileio::toPath(book_))) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ReadingPositionFiles, ChapterOutsideTheSpineOrBadFileIsNoPosition) {
    // With no file yet the read reports Missing and leaves the position untouched.
    EXPECT_EQ(readBack(book_, 3), (Read{ResultKind::Missing, kUntouched}));
    // The spine must lie in 0 to spineCount minus 1, so spine 3 of 3, spine -1, and any spine of a
    // book with no chapters give NoSuchChapter.
    const std::pair<ReadingPosition, int> outside[] = {{{0, 3}, 3}, {{0, -1}, 3}, {{0, 0}, 0}};
    for (const auto& [position, spineCount] : outside) {
        readingposition::writeReadingPosition(book_, position);
        EXPECT_EQ(readBack(book_, spineCount), (Read{ResultKind::NoSuchChapter, kUntouched}))
            << position.spine << " of " << spineCount;
    }
    // Text that is no encoded position is refused as NotAReadingPosition, and the result names the
    // file as its subject.
    fileio::writeWholeFileAtomic(file(), "BKM garbage here");
    ReadingPosition position;
    const Result garbage = readingposition::readReadingPosition(book_, 3, position);
    EXPECT_EQ(garbage.kind, ResultKind::NotAReadingPosition);
    EXPECT_EQ(garbage.subject, book_ + "/autobookmark.bin");
    // The offset is not range-checked: -1 with spine 0 of 1 reads back Ok.
    readingposition::writeReadingPosition(book_, {-1, 0});
    EXPECT_EQ(readBack(book_, 1), (Read{ResultKind::Ok, {-1, 0}}));
}

TEST_F(ReadingPositionFiles, FailedWriteThrowsAndLeavesNothing) {
    // A write into a folder that does not exist throws rather than returning a result.
    EXPECT_THROW(readingposition::writeReadingPosition(book_ + "/missing", {6, 2}),
                 fileio::FileError);
    // A folder in the file's place cannot be replaced: the error comes, no
    // temporary file stays behind.
    fs::create_directories(file() / "x");
    EXPECT_THROW(readingposition::writeReadingPosition(book_, {6, 2}), fileio::FileError);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fileio::toPath(book_))) ++entries;
    EXPECT_EQ(entries, 1);
    // A folder where the file should be reads as Unreadable, not as Missing.
    EXPECT_EQ(readBack(book_, 3), (Read{ResultKind::Unreadable, kUntouched}));
}

}  // namespace
