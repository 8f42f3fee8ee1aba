/*
 * Checks the note file: its exact bytes, decoding of cut or foreign files, where it is kept and
 * how long texts are cut, then the order of notes in the book and the page each falls on.
 * encodeNotes and decodeNotes are checked as a pair, and readNoteFile and writeNoteFile work on
 * the path noteFilePath gives for a book folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errortext.h"
#include "platform/fileio.h"
#include "search/notes.h"
#include "testfolder.h"

using namespace notes;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Fills a TNoteList by Add, in the order given.
TNoteList listOf(const std::vector<TNote>& notes) {
    TNoteList list;
    for (const TNote& n : notes) list.Add(n);
    return list;
}

// The header every note file must start with.
const std::string kNote = bytes({0x4E, 0, 0x4F, 0, 0x54, 0, 0x45, 0});

}  // namespace

// An empty list is the header and a 2-byte count of 0. One note is the count 1, its text's byte
// count (six 16-bit units, so 12) and the text, then four 4-byte little-endian integers, 300 being
// 2C 01 00 00, and last the eight bytes of its fifth field.
TEST(Notes, TheFileIsByteExact) {
    EXPECT_EQ(encodeNotes({}), kNote + bytes({0, 0}));
    const TNoteList one = listOf({{2, 17, 300, 15, 46000.5, u"Ciao\nè"}});
    const std::string expected = kNote + bytes({1, 0}) + bytes({12, 0}) +
                                 bytes({'C', 0, 'i', 0, 'a', 0, 'o', 0, '\n', 0, 0xE8, 0}) + bytes({2, 0, 0, 0}) +
                                 bytes({17, 0, 0, 0}) + bytes({0x2C, 0x01, 0, 0}) + bytes({15, 0, 0, 0}) +
                                 bytes({0, 0, 0, 0, 0x10, 0x76, 0xE6, 0x40});
    EXPECT_EQ(encodeNotes(one), expected);
    TNoteList back;
    ASSERT_TRUE(decodeNotes(expected, back));
    EXPECT_EQ(back.items(), one.items());
}

TEST(Notes, EveryPrefixOfAFileReadsTheWholeNotesBeforeItsEnd) {
    const TNoteList list = listOf({{0, 1, 2, 1, 1.0, u"prima"}, {1, 5, 0, -1, 2.0, u""}, {2, 9, 40, 8, 3.0, u"terza nota"}});
    const std::string file = encodeNotes(list);
    // Where each note ends in the file.
    std::vector<size_t> ends;
    // ends[i] is the length of a file holding only the first i + 1 notes, which is where note i
    // ends in the whole file, since the count field keeps the same size.
    for (int i = 1; i <= list.Count(); ++i) {
        TNoteList first;
        for (int k = 0; k < i; ++k) first.Add(list.Get(k));
        ends.push_back(encodeNotes(first).size());
    }
    for (size_t n = 0; n <= file.size(); ++n) {
        // Starts non-empty, so a decode that left old notes behind would show.
        TNoteList read = listOf({{7, 7, 7, 7, 7.0, u"resta?"}});
        const Result result = decodeNotes(file.substr(0, n), read);
        // Shorter than the header: refused, and the list is emptied rather than keeping its
        // earlier note.
        if (n < kHeader.size()) {
            EXPECT_EQ(result.kind, ResultKind::NotANoteFile) << n;
            EXPECT_TRUE(read.Empty()) << n;
            continue;
        }
        EXPECT_TRUE(result) << n;
        int whole = 0;
        // Any longer prefix succeeds with exactly the notes that end within it; a note cut short
        // is dropped, never read in part.
        for (const size_t end : ends) whole += end <= n ? 1 : 0;
        ASSERT_EQ(read.Count(), whole) << n;
        for (int k = 0; k < whole; ++k) EXPECT_EQ(read.Get(k), list.Get(k)) << n;
    }
}

// Five stray bytes, the right letters in lower case, and the right letters as 8-bit characters are
// all refused.
TEST(Notes, OtherHeadersAreRefusedAndNamed) {
    for (const std::string& bad : {std::string("BKLVF"), bytes({0x6E, 0, 0x6F, 0, 0x74, 0, 0x65, 0, 0, 0}),
                                   std::string("NOTE\0\0", 6)}) {
        TNoteList list;
        EXPECT_EQ(decodeNotes(bad, list).kind, ResultKind::NotANoteFile);
    }
    // The message names the file by its last path component only.
    const FailureMessage message = failureMessage({ResultKind::NotANoteFile, "/libri/Libro.epub/notefile.bin"});
    EXPECT_EQ(message.text, "\"notefile.bin\" non \xC3\xA8 un file di note!");
    EXPECT_EQ(message.form, FailureMessage::Form::WrongFile);
}

TEST(Notes, WrittenAtomicallyInTheBookFolderAndReadBack) {
    TestFolder folder;
    const std::string path = noteFilePath(folder.str());
    EXPECT_EQ(path, folder.str() + "/notefile.bin");
    TNoteList list;
    EXPECT_EQ(readNoteFile(path, list).kind, ResultKind::Missing);
    // A text of exactly kMaxTextUnits survives a write and read unchanged.
    const TNoteList notes = listOf({{3, 4, 5, 6, 46000.25, std::u16string(kMaxTextUnits, u'z')}});
    writeNoteFile(notes, path);
    ASSERT_TRUE(readNoteFile(path, list));
    EXPECT_EQ(list.items(), notes.items());
    // Longer than the file holds: cut, the file still whole.
    writeNoteFile(listOf({{0, 0, 0, 0, 0, std::u16string(kMaxTextUnits + 5, u'y')}, {1, 1, 1, 1, 1, u"dopo"}}), path);
    ASSERT_TRUE(readNoteFile(path, list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0).text.size(), kMaxTextUnits);
    EXPECT_EQ(list.Get(1).text, u"dopo");
    // Other bytes at that path are refused with the path as subject, and the list is emptied.
    fileio::writeWholeFileAtomic(fileio::toPath(path), "ciao");
    const Result wrong = readNoteFile(path, list);
    EXPECT_EQ(wrong.kind, ResultKind::NotANoteFile);
    EXPECT_EQ(wrong.subject, path);
    EXPECT_TRUE(list.Empty());
}

// sortInBookOrder orders by the first three fields; b and b2, equal in those, keep the order they
// were added in.
TEST(Notes, BookOrderAndPages) {
    TNoteList list = listOf({{2, 0, 0, 0, 0, u"c"}, {0, 9, 3, 0, 0, u"b"}, {0, 9, 1, 0, 0, u"a"},
                             {0, 9, 3, 0, 0, u"b2"}, {0, 2, 50, 0, 0, u"inizio"}});
    sortInBookOrder(list);
    std::vector<std::u16string> texts;
    for (const TNote& n : list) texts.push_back(n.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"inizio", u"a", u"b", u"b2", u"c"}));

    // Chapters of 1200 and 2400 pixels at a page height of 600.
    pagination::TMyChapterList chapters;
    // Content heights 1000 and 1800 fill whole pages of 1200 and 2400, so chapter 1 starts on page
    // 3; each triple's last value is an element's height in its chapter.
    pagination::addChapter(chapters, 1000, 600, false, {u"", {{0, 0, 0}, {0, 0, 700}}});
    pagination::addChapter(chapters, 1800, 600, false, {u"", {{0, 0, 0}, {0, 0, 650}, {0, 0, 1799}}});
    // The first field picks the chapter and the fourth the measured element: element 1 of chapter
    // 0, at 700, is on page 1 + 700/600 = 2; element 2 of chapter 1, at 1799, is on 3 + 1799/600 =
    // 5. An element index of 3 or -1, chapter 2 of two, or chapter -1 give no page.
    const std::pair<TNote, std::optional<int>> cases[] = {
        {{0, 0, 0, 0, 0, u""}, 1},  {{0, 5, 0, 1, 0, u""}, 2},  {{1, 0, 0, 0, 0, u""}, 3},
        {{1, 3, 9, 1, 0, u""}, 4},  {{1, 3, 9, 2, 0, u""}, 5},  {{1, 3, 9, 3, 0, u""}, std::nullopt},
        {{1, 3, 9, -1, 0, u""}, std::nullopt},                  {{2, 0, 0, 0, 0, u""}, std::nullopt},
        {{-1, 0, 0, 0, 0, u""}, std::nullopt},
    };
    for (const auto& [note, page] : cases)
        EXPECT_EQ(notePage(chapters, note, 600), page) << note.spIndex << "/" << note.measuredElement;
}
