/*
 * Checks how unpackBook turns a zip file into a book folder: the archive is unpacked with a
 * ZipExtractor into a folder under the given root named after the file, and the book's title and
 * author are read from it. Files that are not archives with entries, missing files and archives
 * with an entry outside the book folder are refused as NotABook, naming the file, and the tree on
 * disk is compared before and after to show nothing was written. bookFolderFor is also checked to
 * join root and file name with one separator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "books.h"
#include "shell/addbook.h"
#include "testfolder.h"
#include "zip/extractor.h"

namespace fs = std::filesystem;

namespace {

// A sorted list of every path under root, taken as a snapshot so a refused unpack can be shown to
// have changed nothing.
std::vector<std::string> listAll(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(AddBook, AValidEpubIsUnpackedIntoAFolderNamedAfterTheFile) {
    TestFolder dir;
    fixture::writeZip(dir / "Libro.epub", fixture::epubFiles(fixture::sampleBook(2)));
    zipextract::ZipExtractor extractor;
    const UnpackedBook book = unpackBook(extractor, dir / "Libro.epub", dir / "epub");
    ASSERT_TRUE(book.result) << book.result.description();
    // The folder keeps the file's full name, extension included.
    EXPECT_EQ(book.bookFolder, dir / "epub/Libro.epub");
    EXPECT_EQ(book.title, "Libro di prova");
    EXPECT_EQ(book.author, "Autrice Prova");
    EXPECT_TRUE(fs::is_regular_file(dir / "epub/Libro.epub/OEBPS/Text/cap2.xhtml"));
    EXPECT_TRUE(fs::is_regular_file(dir / "epub/Libro.epub/META-INF/container.xml"));
}

TEST(AddBook, TheBookFolderHasExactlyOneSeparator) {
    EXPECT_EQ(bookFolderFor("/home/u/epub", "/d/libri/Moby Dick.epub"), "/home/u/epub/Moby Dick.epub");
    // The root ending in a separator does not give a doubled one.
    EXPECT_EQ(bookFolderFor("/media/chiave/", "/d/Moby Dick.epub"), "/media/chiave/Moby Dick.epub");
}

TEST(AddBook, FilesThatAreNoArchiveWithEntriesAreRefusedBeforeAnythingIsCreated) {
    TestFolder dir;
    fs::create_directories(dir / "epub");
    writeFile(dir / "testo.epub", "solo testo, nessun archivio");
    // A valid zip with no entries.
    fixture::writeZip(dir / "vuoto.epub", {});
    const auto before = listAll(dir.path());
    zipextract::ZipExtractor extractor;
    // Plain text, an empty archive and a file that does not exist: each is refused, the subject is
    // that file, and no folder is created.
    for (const char* name : {"testo.epub", "vuoto.epub", "mancante.epub"}) {
        const Result refused = unpackBook(extractor, dir / name, dir / "epub").result;
        EXPECT_EQ(refused.kind, ResultKind::NotABook) << name;
        EXPECT_EQ(refused.subject, dir / name);
        EXPECT_EQ(listAll(dir.path()), before) << name;
    }
}

TEST(AddBook, AnArchiveThatIsNoBookIsUnpackedWithEmptyTitleAndAuthor) {
    TestFolder dir;
    // An archive without a book's files is still unpacked; only title and author stay empty.
    fixture::writeZip(dir / "foto.zip", {{"a/foto.txt", "x"}});
    zipextract::ZipExtractor extractor;
    const UnpackedBook book = unpackBook(extractor, dir / "foto.zip", dir / "epub");
    ASSERT_TRUE(book.result) << book.result.description();
    EXPECT_EQ(book.title, "");
    EXPECT_EQ(book.author, "");
    EXPECT_TRUE(fs::exists(dir / "epub/foto.zip/a/foto.txt"));
}

TEST(AddBook, AnArchiveLeavingTheBookFolderIsRefusedWithNothingWritten) {
    TestFolder dir;
    fs::create_directories(dir / "epub");
    // The second entry leads two levels above the book folder; the whole archive is refused, the
    // valid mimetype entry included.
    fixture::writeZip(dir / "cattivo.epub", {{"mimetype", "application/epub+zip"}, {"../../fuori.txt", "x"}});
    const auto before = listAll(dir.path());
    zipextract::ZipExtractor extractor;
    EXPECT_EQ(unpackBook(extractor, dir / "cattivo.epub", dir / "epub").result.kind, ResultKind::NotABook);
    EXPECT_EQ(listAll(dir.path()), before);
}
