/*
 * Checks the listening-place file of a book, its byte form, the decoder's refusals and the file
 * kept in the book folder, and then KeptPlace, which decides whether a stored place may be
 * resumed. Encoding and decoding are checked as a pair: each expected byte string must come out of
 * encodeListeningPlace and read back through decodeListeningPlace into a sentinel place. KeptPlace
 * is driven in the order a reader uses it: openBook, then landed for where opening put the caret,
 * then resumable or keep, and closeBook last, which either leaves listening.bin in place or
 * removes it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fileio.h"
#include "speech/listeningplace.h"
#include "testfolder.h"

using speech::KeptPlace;
using speech::ListeningPlace;

namespace {

// The header every listening-place file starts with, four 16-bit little-endian characters; the
// explicit length 8 keeps the embedded zero bytes, which the constructor from a plain C string
// would stop at.
const std::string kVoce("V\0O\0C\0E\0", 8);
// Differs from every case in all four fields, so equality with the expected place after decoding
// proves each field was written, and equality with this value after a refusal proves none was.
const ListeningPlace kUntouched{9, 9, 9, "intatto"};

}  // namespace

TEST(ListeningPlace, TheFileHoldsThreeLittleEndianIndexesAndTheElementsId) {
    // Each case pairs a place with its file: header, three 4-byte little-endian indexes, then a
    // 2-byte byte count and the id in 16-bit units. 260 is 0x0104, written 04 01 00 00, and 1234
    // is 0x04D2, written D2 04 00 00; the id "pè" is two units, so its count is 4.
    const std::pair<ListeningPlace, std::string> cases[] = {
        {{0, 0, 0, ""}, kVoce + std::string(14, '\0')},
        {{3, 260, 1234, ""}, kVoce + std::string("\x03\0\0\0\x04\x01\0\0\xD2\x04\0\0\0\0", 14)},
        {{1, 7, 0, "p\xC3\xA8"}, kVoce + std::string("\x01\0\0\0\x07\0\0\0\0\0\0\0\x04\0p\0\xE8\0", 18)},
        {{INT32_MAX, 2, 0, ""}, kVoce + std::string("\xFF\xFF\xFF\x7F\x02\0\0\0\0\0\0\0\0\0", 14)},
    };
    for (const auto& [place, expected] : cases) {
        EXPECT_EQ(speech::encodeListeningPlace(place), expected) << place.id;
        ListeningPlace back = kUntouched;
        ASSERT_TRUE(speech::decodeListeningPlace(expected, back)) << place.id;
        EXPECT_EQ(back, place);
    }
}

// Every proper prefix of a valid file, down to the empty string, must be refused as
// NotAListeningPlace without touching the output; only the whole file decodes.
TEST(ListeningPlace, WhatIsNoPlaceIsRefusedAndEveryPrefixReadWithoutHarm) {
    const std::string file = speech::encodeListeningPlace({2, 17, 40, "frase-3"});
    for (size_t n = 0; n <= file.size(); ++n) {
        ListeningPlace read = kUntouched;
        const Result result = speech::decodeListeningPlace(file.substr(0, n), read);
        if (n < file.size()) {
            EXPECT_EQ(result.kind, ResultKind::NotAListeningPlace) << n;
            EXPECT_EQ(read, kUntouched) << n;
        } else {
            EXPECT_TRUE(result);
            EXPECT_EQ(read, (ListeningPlace{2, 17, 40, "frase-3"}));
        }
    }
    // A different header, bytes after the id, and a negative value in any one of the three indexes
    // are each refused, although the encoder writes them as given.
    const std::string refused[] = {
        std::string("N\0O\0T\0E\0", 8) + file.substr(8),
        file + "resto",
        speech::encodeListeningPlace({-1, 10, 2, ""}),
        speech::encodeListeningPlace({0, -3, 2, ""}),
        speech::encodeListeningPlace({0, 3, -2, ""}),
    };
    for (const std::string& bytes : refused) {
        ListeningPlace read = kUntouched;
        EXPECT_EQ(speech::decodeListeningPlace(bytes, read).kind, ResultKind::NotAListeningPlace);
        EXPECT_EQ(read, kUntouched);
    }
}

TEST(ListeningPlace, ABookFolderKeepsItsPlaceOnlyInsideItsSpine) {
    TestFolder book;
    // writeListeningPlace stores the place as listening.bin in the given folder, byte for byte
    // what encodeListeningPlace gives.
    speech::writeListeningPlace(book.str(), {4, 10, 2, "p11"});
    EXPECT_EQ(fileio::readWholeFile(book / "listening.bin"), speech::encodeListeningPlace({4, 10, 2, "p11"}));
    // The spine count passed to readListeningPlace bounds the first index: {4, ...} reads with 5
    // but is refused with 4, and a header with nothing after it is refused whatever the count.
    const struct {
        std::string bytes;
        int spineCount;
        ResultKind kind;
    } cases[] = {
        {speech::encodeListeningPlace({4, 10, 2, "p11"}), 5, ResultKind::Ok},
        {speech::encodeListeningPlace({4, 10, 2, "p11"}), 4, ResultKind::NotAListeningPlace},
        {kVoce, 5, ResultKind::NotAListeningPlace},
    };
    for (const auto& c : cases) {
        fileio::writeWholeFileAtomic(book / "listening.bin", c.bytes);
        ListeningPlace read = kUntouched;
        const Result result = speech::readListeningPlace(book.str(), c.spineCount, read);
        EXPECT_EQ(result.kind, c.kind) << c.spineCount;
        // Only an Ok result may change the output place; both refusals must leave the sentinel as
        // it was.
        EXPECT_EQ(read, c.kind == ResultKind::Ok ? (ListeningPlace{4, 10, 2, "p11"}) : kUntouched);
    }
    // With the file gone the read reports Missing, not NotAListeningPlace.
    std::filesystem::remove(book / "listening.bin");
    ListeningPlace read;
    EXPECT_EQ(speech::readListeningPlace(book.str(), 5, read).kind, ResultKind::Missing);
}

// A book opened whose place was kept at its last reading: it is gone on
// from while the caret stays where the book's first landing put it, in the
// chapter of the place; the book closed after the reader moved forgets it.
TEST(KeptPlace, APlaceKeptBeforeHoldsWhileTheReaderStaysWhereTheOpeningLanded) {
    const ListeningPlace kept{2, 30, 4, ""};
    // The caret the first landing puts the reader at; only an F8 caret equal to it, asked in
    // chapter 2 where the kept place lies, resumes.
    const KeptPlace::Caret landing = std::pair{28, 0};
    const struct Case {
        const char* what;
        int openedAt;           // the chapter of the first landing
        KeptPlace::Caret askedAt;  // the caret at F8, in chapter 2
        bool resumed;
        bool fileKeptAtClose;  // closed with the caret where F8 was asked
    } cases[] = {
        {"the reader stayed", 2, landing, true, true},
        {"the reader moved", 2, std::pair{28, 5}, false, false},
        {"no caret", 2, std::nullopt, false, false},
        {"opened in another chapter, then went there", 1, landing, false, false},
    };
    for (const Case& c : cases) {
        TestFolder book;
        speech::writeListeningPlace(book.str(), kept);
        KeptPlace place;
        place.openBook(book.str(), 3);
        // Only the first call to landed counts: when it names chapter 1, the second landing in
        // chapter 2 at the same caret does not make the place resumable.
        place.landed(c.openedAt, landing);
        place.landed(2, landing);  // later landings tell nothing
        EXPECT_EQ(place.resumable(2, c.askedAt), c.resumed ? std::optional(kept) : std::nullopt) << c.what;
        // Chapter 1 is not the chapter of the kept place, so nothing is offered there whatever the
        // caret.
        EXPECT_EQ(place.resumable(1, c.askedAt), std::nullopt) << c.what;
        // Closing with a caret other than the one that allowed resuming, or with none, removes
        // listening.bin; closing where the reader stayed leaves it.
        place.closeBook(c.askedAt);
        EXPECT_EQ(std::filesystem::exists(book / "listening.bin"), c.fileKeptAtClose) << c.what;
    }
}

// A book opened with no listening.bin offers nothing to resume, even at the caret where it landed.
TEST(KeptPlace, APlaceKeptNowHoldsWhileTheCaretStaysWhereStoppingPutIt) {
    TestFolder book;
    KeptPlace place;
    place.openBook(book.str(), 3);
    place.landed(0, std::pair{0, 0});
    EXPECT_EQ(place.resumable(0, std::pair{0, 0}), std::nullopt);
    const ListeningPlace stopped{1, 12, 0, "p5"};
    // keep writes the place to listening.bin at once, readable back with the same count of 3, and
    // remembers {12, 0} as the caret stopping left.
    place.keep(stopped, std::pair{12, 0});
    ListeningPlace written;
    ASSERT_TRUE(speech::readListeningPlace(book.str(), 3, written));
    EXPECT_EQ(written, stopped);
    EXPECT_EQ(place.resumable(1, std::pair{12, 0}), stopped);
    // A caret whose first value differs, or a chapter of -1, both give nothing.
    EXPECT_EQ(place.resumable(1, std::pair{13, 0}), std::nullopt);
    EXPECT_EQ(place.resumable(-1, std::pair{12, 0}), std::nullopt);
    // Closed where stopping left the caret: kept for the next reading.
    place.closeBook(std::pair{12, 0});
    EXPECT_TRUE(std::filesystem::exists(book / "listening.bin"));
}
