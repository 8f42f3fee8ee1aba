/*
 * Tests for the bookmark file codec and its helpers. encodeBookmarks and decodeBookmarks turn a
 * record list into exact bytes and back, and readBookmarkFile and writeBookmarkFile do the same
 * through a file. bookmarkTitle derives a title from the table of contents, and offsetInNewLayout
 * carries a stored offset into a fresh layout. A refused or missing file leaves the list passed in
 * empty.
 */
#include "search/bookmarks.h"

#include "platform/errortext.h"
#include "platform/fileio.h"
#include "testfolder.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

using namespace bookmarks;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The ten-byte header that every encoded file starts with; a two-byte record count follows it.
const std::string kBklvf = bytes({0x42, 0, 0x4B, 0, 0x4C, 0, 0x56, 0, 0x46, 0});

TbkmRecordList listOf(const std::vector<TbkmRecord>& records) {
    TbkmRecordList list;
    for (const TbkmRecord& r : records) list.Add(r);
    return list;
}

// The bookmarks of bytes that must decode.
TbkmRecordList decoded(std::string_view bytes) {
    TbkmRecordList list;
    const Result read = decodeBookmarks(bytes, list);
    EXPECT_TRUE(read) << read.description();
    return list;
}

// An empty list is the header plus a zero count, 12 bytes. A record is its title's length in bytes
// (20 for the ten UTF-16 units of "Capitolo è"), the UTF-16LE title, then its three numbers as
// four bytes each, low byte first, in the record's order.
TEST(Bookmarks, TheFileIsByteExact) {
    EXPECT_EQ(encodeBookmarks({}), kBklvf + bytes({0, 0}));
    EXPECT_EQ(encodeBookmarks({}).size(), 12u);
    const TbkmRecordList one = listOf({{2, 1500, 7, u"Capitolo è"}});
    const std::string expected = kBklvf + bytes({1, 0}) + bytes({20, 0}) +
                                 bytes({'C', 0, 'a', 0, 'p', 0, 'i', 0, 't', 0, 'o', 0, 'l', 0, 'o', 0, ' ', 0, 0xE8, 0}) +
                                 bytes({2, 0, 0, 0}) + bytes({0xDC, 0x05, 0, 0}) + bytes({7, 0, 0, 0});
    EXPECT_EQ(encodeBookmarks(one), expected);
    EXPECT_EQ(decoded(expected).items(), one.items());
}

// sortByPage orders by the third number, and the encoded file keeps that order when decoded.
TEST(Bookmarks, SortedByPageAndStoredInThatOrder) {
    TbkmRecordList list = listOf({{0, 0, 7, u"sette"}, {0, 0, 2, u"due"}, {0, 0, 5, u"cinque"}, {1, 0, 5, u"cinque bis"}});
    sortByPage(list);
    std::vector<std::u16string> titles;
    for (const TbkmRecord& r : list) titles.push_back(r.title);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"due", u"cinque", u"cinque bis", u"sette"}));
    EXPECT_EQ(decoded(encodeBookmarks(list)).items(), list.items());
}

TEST(Bookmarks, HeadersOtherThanBklvfAreRefused) {
    // Empty input, a header with other bytes, a header one byte short and a header of single-byte
    // characters are each refused, and the list given in is emptied each time.
    for (const std::string& bad : {std::string(), bytes({0x62, 0, 0x6B, 0, 0x6C, 0, 0x76, 0, 0x66, 0, 0, 0}),
                                   kBklvf.substr(0, 9), std::string("BKLVF\0\0", 7)}) {
        TbkmRecordList list = listOf({{1, 2, 3, u"resta?"}});
        EXPECT_EQ(decodeBookmarks(bad, list).kind, ResultKind::NotABookmarkFile);
        EXPECT_TRUE(list.Empty());
    }
    const FailureMessage message = failureMessage({ResultKind::NotABookmarkFile, "/libri/Libro.epub/OEBPS/bkmfile.bin"});
    EXPECT_EQ(message.text, "\"bkmfile.bin\" non \xC3\xA8 un file segnalibri!");
    EXPECT_EQ(message.form, FailureMessage::Form::WrongFile);
}

TEST(Bookmarks, LongTitlesComeBackWhole) {
    // The length field has two bytes and counts bytes, so 32767 units (65534 bytes) is the longest
    // title kept. At 40000 units the title is cut to that, and the next record still decodes
    // whole.
    for (const size_t units : {1999u, 2000u, 32767u}) {
        const TbkmRecordList list = listOf({{1, 2, 3, std::u16string(units, u'x')}});
        const TbkmRecordList back = decoded(encodeBookmarks(list));
        ASSERT_EQ(back.Count(), 1) << units;
        EXPECT_EQ(back.Get(0).title.size(), units);
    }
    // Past the 16-bit length the title is cut, never the file damaged.
    const TbkmRecordList cut = decoded(encodeBookmarks(listOf({{1, 2, 3, std::u16string(40000, u'y')}, {4, 5, 6, u"dopo"}})));
    ASSERT_EQ(cut.Count(), 2);
    EXPECT_EQ(cut.Get(0).title.size(), 32767u);
    EXPECT_EQ(cut.Get(1), (TbkmRecord{4, 5, 6, u"dopo"}));
}

TEST(Bookmarks, EveryPrefixOfAValidFileKeepsItsWholeRecords) {
    const TbkmRecordList list = listOf({{0, 10, 1, u"uno"}, {3, -1, 9, u""}, {2, 400, 12, u"tre"}});
    const std::string file = encodeBookmarks(list);
    // First record: the 12 bytes of header and count, then "uno" adds 2 + 6 + 12, ending at 32.
    // The empty title adds 2 + 12, ending at 46, and the third record ends the file. Under 10
    // bytes the header is incomplete and refused; from 10 on, a cut inside a record drops just
    // that record.
    const size_t ends[] = {12 + 2 + 6 + 12, 12 + 2 + 6 + 12 + 2 + 12, file.size()};
    for (size_t n = 0; n <= file.size(); ++n) {
        TbkmRecordList read;
        const Result result = decodeBookmarks(std::string_view(file).substr(0, n), read);
        if (n < 10) {
            EXPECT_EQ(result.kind, ResultKind::NotABookmarkFile) << n;
            continue;
        }
        ASSERT_TRUE(result) << n;
        int whole = 0;
        for (const size_t end : ends) whole += n >= end ? 1 : 0;
        ASSERT_EQ(read.Count(), whole) << n;
        for (int i = 0; i < whole; ++i) EXPECT_EQ(read.Get(i), list.Get(i)) << n;
    }
}

TEST(Bookmarks, TheTitleComesFromTheTableOfContents) {
    epub::TMyIndexList index;
    for (const auto& [spine, label] : std::vector<std::pair<int, const char*>>{{0, "uno"}, {2, "due"}, {2, "tre"}, {5, "quattro"}}) {
        epub::TMyIndex entry;
        entry.spineIndex = spine;
        entry.Value = label;
        index.Add(entry);
    }
    // A chapter with its own entries takes the first of them, and one between entries takes the
    // last entry before it. A chapter before every entry takes the first entry, while chapter 6,
    // past the last entry's chapter 5, gets no title.
    const std::pair<int, const char*> cases[] = {{2, "due"}, {3, "tre"}, {0, "uno"}, {6, ""}, {1, "uno"}, {5, "quattro"}};
    for (const auto& [chapter, title] : cases) EXPECT_EQ(bookmarkTitle(index, chapter), title) << chapter;

    epub::TMyIndexList later;
    for (const int spine : {1, 3}) {
        epub::TMyIndex entry;
        entry.spineIndex = spine;
        entry.Value = "voce " + std::to_string(spine);
        later.Add(entry);
    }
    EXPECT_EQ(bookmarkTitle(later, 0), "voce 1");
    EXPECT_EQ(bookmarkTitle(later, 2), "voce 1");
    EXPECT_EQ(bookmarkTitle({}, 0), "");
}

TEST(Bookmarks, FilesMissingWrongAndWritten) {
    TestFolder folder;
    // bookmarkFilePath expects the folder with its trailing slash.
    const std::string path = bookmarkFilePath(folder.str() + "/");
    EXPECT_EQ(path, folder / "bkmfile.bin");
    TbkmRecordList list = listOf({{9, 9, 9, u"resta?"}});
    EXPECT_EQ(readBookmarkFile(path, list).kind, ResultKind::Missing);
    EXPECT_TRUE(list.Empty());

    const TbkmRecordList written = listOf({{1, 100, 4, u"Segno"}});
    writeBookmarkFile(written, path);
    EXPECT_EQ(readBookmarkFile(path, list).kind, ResultKind::Ok);
    EXPECT_EQ(list.items(), written.items());

    // Foreign bytes over the written file: the result names the path as its subject and the list
    // is left empty.
    fileio::writeWholeFileAtomic(path, "not a bookmark file");
    const Result wrong = readBookmarkFile(path, list);
    EXPECT_EQ(wrong.kind, ResultKind::NotABookmarkFile);
    EXPECT_EQ(wrong.subject, path);
    EXPECT_TRUE(list.Empty());
}

}  // namespace

// A bookmark follows its element when the chapter is laid out anew: three
// paragraphs, the second beginning with an inline element.
TEST(Bookmarks, AnOffsetFollowsItsElementIntoANewLayout) {
    // Elements are start, end and top. An offset moves to the new top of the last element whose
    // old top is not below it, the paragraph winning over its inline child at the same top. So
    // 250, 150 past the paragraph's old top of 100, lands on exactly 250.
    const pagination::ChapterText before{u"", {{0, 5, 0}, {6, 20, 100}, {8, 12, 100}, {21, 30, 300}}};
    const pagination::ChapterText after{u"", {{0, 5, 0}, {6, 20, 250}, {8, 12, 290}, {21, 30, 700}}};
    const struct {
        int offset, moved;
    } cases[] = {
        {0, 0},       // the first element
        {99, 0},      // still inside the first
        {100, 250},   // the paragraph, not the words beginning with it
        {250, 250},   // further into the second paragraph
        {300, 700},   // the third
        {5000, 700},  // below everything: the last
        {-5, -5},     // above everything: as it was
    };
    for (const auto& c : cases) EXPECT_EQ(offsetInNewLayout(before, after, c.offset), c.moved) << c.offset;
    // Another file's elements say nothing of where the offset went.
    const pagination::ChapterText other{u"", {{0, 5, 0}}};
    // Layouts whose elements don't match leave the offset as it was.
    EXPECT_EQ(offsetInNewLayout(before, other, 250), 250);
}
