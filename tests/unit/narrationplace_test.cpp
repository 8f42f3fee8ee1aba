/*
 * Checks the narration-place file: the bytes encodeNarrationPlace writes, decodeNarrationPlace's
 * refusals of damaged or cut input, and the file's place as narration.bin in a book folder. Every
 * decode goes through decoded, which also checks that a refusal leaves its output alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "speech/narrationplace.h"
#include "testfolder.h"

namespace {

using narrationplace::NarrationPlace;

// Builds a byte string from ints, so zero bytes and values above 127 can be written inline.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

const std::string kNarr = bytes({'N', 0, 'A', 0, 'R', 0, 'R', 0});

// Starts from -7, -7, "untouched", values no valid file holds, and returns the place only on
// success; a refusal must be NotANarrationPlace and leave all three fields as they were.
std::optional<NarrationPlace> decoded(std::string_view in) {
    NarrationPlace place{-7, -7, "untouched"};
    const Result result = narrationplace::decodeNarrationPlace(in, place);
    if (result) return place;
    EXPECT_EQ(result.kind, ResultKind::NotANarrationPlace);
    EXPECT_EQ(place, (NarrationPlace{-7, -7, "untouched"}));
    return std::nullopt;
}

// After the header come two 4-byte little-endian indexes and a 2-byte count of the element's
// bytes, then its 16-bit units: 258 is written 02 01 00 00, and "città" is five units, so its
// count is 10.
TEST(NarrationPlace, EncodesHeaderIndexesAndTheElement) {
    const std::pair<NarrationPlace, std::string> cases[] = {
        {{0, 0, ""}, kNarr + bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {{3, 258, "p1"}, kNarr + bytes({3, 0, 0, 0, 2, 1, 0, 0, 4, 0, 'p', 0, '1', 0})},
        {{1, 0, "città"}, kNarr + bytes({1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 'c', 0, 'i', 0, 't', 0, 't', 0, 0xE0, 0})},
    };
    for (const auto& [place, expected] : cases) {
        EXPECT_EQ(narrationplace::encodeNarrationPlace(place), expected) << place.element;
        EXPECT_EQ(decoded(expected), place) << place.element;
    }
}

TEST(NarrationPlace, RefusesWhatIsNoPlace) {
    const std::string valid = narrationplace::encodeNarrationPlace({2, 5, "s12"});
    // Each refused input departs from a valid file in one way; the negative clip sets only its top
    // byte, 0x80, and the long text claims 40 bytes where 4 remain.
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"8-bit header", "NARR" + valid.substr(8)},
        {"other header", bytes({'B', 0, 'K', 0, 'M', 0, 0, 0}) + valid.substr(8)},
        {"trailing bytes", valid + "x"},
        {"negative chapter", kNarr + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0})},
        {"negative clip", kNarr + bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0})},
        {"text longer than the file", kNarr + bytes({0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 'p', 0})},
    };
    for (const auto& [what, in] : refused) EXPECT_FALSE(decoded(in)) << what;
}

TEST(NarrationPlace, EveryPrefixOfAValidFileIsReadSafely) {
    const std::string valid = narrationplace::encodeNarrationPlace({12, 399, "frase-399"});
    // Every proper prefix is refused and only the whole file is read back.
    for (size_t n = 0; n < valid.size(); ++n) EXPECT_FALSE(decoded(valid.substr(0, n))) << n;
    EXPECT_EQ(decoded(valid), (NarrationPlace{12, 399, "frase-399"}));
}

TEST(NarrationPlace, IsKeptInTheBookFolder) {
    TestFolder home;
    const std::string book = home / "Libro.epub";
    std::filesystem::create_directories(book);
    NarrationPlace place{-7, -7, "untouched"};
    // A book folder with no narration.bin reports Missing.
    EXPECT_EQ(narrationplace::readNarrationPlace(book, place).kind, ResultKind::Missing);
    narrationplace::writeNarrationPlace(book, {4, 17, "p18"});
    EXPECT_EQ(narrationplace::narrationPlacePath(book), book + "/narration.bin");
    ASSERT_TRUE(narrationplace::readNarrationPlace(book, place));
    EXPECT_EQ(place, (NarrationPlace{4, 17, "p18"}));
    // Overwritten with bytes that are no narration place, the read names the file's full path as
    // its subject and keeps the place read before.
    writeFile(narrationplace::narrationPlacePath(book), "rovinato");
    const Result damaged = narrationplace::readNarrationPlace(book, place);
    EXPECT_EQ(damaged.kind, ResultKind::NotANarrationPlace);
    EXPECT_EQ(damaged.subject, book + "/narration.bin");
    EXPECT_EQ(place, (NarrationPlace{4, 17, "p18"}));
}

}  // namespace
