#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fileio.h"
#include "speech/listeningplace.h"
#include "testfolder.h"

using speech::ListeningPlace;

namespace {

const std::string kVoce("V\0O\0C\0E\0", 8);

}  // namespace

TEST(ListeningPlace, TheFileIsTwentyLittleEndianBytes) {
    const std::pair<ListeningPlace, std::string> cases[] = {
        {{0, 0, 0}, kVoce + std::string(12, '\0')},
        {{3, 260, 1234}, kVoce + std::string("\x03\0\0\0\x04\x01\0\0\xD2\x04\0\0", 12)},
        {{INT32_MAX, -1, INT32_MIN}, kVoce + std::string("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\xFF\0\0\0\x80", 12)},
    };
    for (const auto& [place, expected] : cases) {
        EXPECT_EQ(speech::encodeListeningPlace(place), expected);
        ListeningPlace back{9, 9, 9};
        ASSERT_TRUE(speech::decodeListeningPlace(expected + "resto", back));
        EXPECT_EQ(back, place);
    }
}

TEST(ListeningPlace, EveryPrefixOfAFileIsReadWithoutHarm) {
    const std::string file = speech::encodeListeningPlace({2, 17, 40});
    for (size_t n = 0; n <= file.size(); ++n) {
        ListeningPlace read{9, 9, 9};
        const Result result = speech::decodeListeningPlace(file.substr(0, n), read);
        if (n < file.size()) {
            EXPECT_EQ(result.kind, ResultKind::NotAListeningPlace) << n;
            EXPECT_EQ(read, (ListeningPlace{9, 9, 9})) << n;
        } else {
            EXPECT_TRUE(result) << n;
            EXPECT_EQ(read, (ListeningPlace{2, 17, 40}));
        }
    }
    ListeningPlace read;
    EXPECT_EQ(speech::decodeListeningPlace(std::string("N\0O\0T\0E\0", 8) + file.substr(8), read).kind,
              ResultKind::NotAListeningPlace);
}

TEST(ListeningPlace, ABookFolderKeepsItsPlaceOnlyInsideItsSpine) {
    TestFolder book;
    speech::writeListeningPlace(book.str(), {4, 10, 2});
    EXPECT_EQ(fileio::readWholeFile(book / "readaloud.bin"), speech::encodeListeningPlace({4, 10, 2}));
    struct Case {
        std::string file;  // empty: none
        int spineCount;
        ResultKind kind;
    } cases[] = {
        {speech::encodeListeningPlace({4, 10, 2}), 5, ResultKind::Ok},
        {speech::encodeListeningPlace({4, 10, 2}), 4, ResultKind::NotAListeningPlace},
        {speech::encodeListeningPlace({-1, 10, 2}), 5, ResultKind::NotAListeningPlace},
        {speech::encodeListeningPlace({0, -3, 2}), 5, ResultKind::NotAListeningPlace},
        {speech::encodeListeningPlace({0, 3, -2}), 5, ResultKind::NotAListeningPlace},
        {kVoce, 5, ResultKind::NotAListeningPlace},
        {"", 5, ResultKind::Missing},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(book / "readaloud.bin");
        if (!c.file.empty()) writeFile(book / "readaloud.bin", c.file);
        ListeningPlace read{9, 9, 9};
        const Result result = speech::readListeningPlace(book.str(), c.spineCount, read);
        EXPECT_EQ(result.kind, c.kind) << c.spineCount;
        EXPECT_EQ(read, c.kind == ResultKind::Ok ? (ListeningPlace{4, 10, 2}) : (ListeningPlace{9, 9, 9}));
        EXPECT_EQ(result.subject, c.kind == ResultKind::Ok ? std::string() : book / "readaloud.bin");
    }
}
