#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fileio.h"
#include "speech/listeningplace.h"
#include "testfolder.h"

using speech::ListeningPlace;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

const std::string kVoce = bytes({'V', 0, 'O', 0, 'C', 0, 'E', 0});

}  // namespace

TEST(ListeningPlace, TheFileIsTwentyLittleEndianBytes) {
    const std::pair<ListeningPlace, std::string> cases[] = {
        {{0, 0, 0}, kVoce + bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {{3, 260, 1234}, kVoce + bytes({3, 0, 0, 0, 4, 1, 0, 0, 0xD2, 0x04, 0, 0})},
        {{INT32_MAX, -1, INT32_MIN}, kVoce + bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80})},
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
    EXPECT_EQ(speech::decodeListeningPlace(bytes({'N', 0, 'O', 0, 'T', 0, 'E', 0}) + file.substr(8), read).kind,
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
        if (c.kind != ResultKind::Ok) EXPECT_EQ(result.subject, book / "readaloud.bin");
    }
}
