/*
 * Tests the Result type and the helpers that turn it into text: whether it counts as success, the
 * English description built from kind, subject and detail, and the Italian message and Form that
 * failureMessage picks. It also tests how fileio tells a missing file from an unreadable one. Each
 * test builds Result values directly, or from files in a temporary TestFolder, and compares exact
 * strings, so any change to the wording in those helpers must be copied here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/result.h"
#include "testfolder.h"

// Only a default-built Result converts to true. Each listed failure kind, given a subject,
// converts to false, and the kind's integer is printed so a failing case can be identified.
TEST(Result, OnlyOkIsTrue) {
    EXPECT_TRUE(Result{});
    for (const ResultKind kind : {ResultKind::Missing, ResultKind::NotACatalogue, ResultKind::NotAZip,
                                  ResultKind::WriteFailed, ResultKind::NotABook, ResultKind::InvalidNumber})
        EXPECT_FALSE((Result{kind, "x"})) << static_cast<int>(kind);
}

// description() starts with the kind's phrase, adds ": subject" when a subject is given, then "
// (detail)" when a detail is given. A default Result reads "no failure", and a kind with neither
// subject nor detail gives its phrase alone, as the NotOpen row shows.
TEST(Result, DescriptionSaysWhatThenSubjectThenDetail) {
    const struct {
        Result result;
        std::string description;
    } cases[] = {
        {{}, "no failure"},
        {{ResultKind::NotAZip, "/libri/a.epub"}, "not a ZIP archive: /libri/a.epub"},
        {{ResultKind::CorruptData, "OEBPS/c.xhtml", "CRC error"}, "corrupt data: OEBPS/c.xhtml (CRC error)"},
        {{ResultKind::NotOpen}, "no archive is open"},
        {{ResultKind::InvalidNumber, "uno", "playOrder"}, "not a valid integer: uno (playOrder)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result.description(), c.description);
}

// Each row fixes both the Form and the text. WrongFile rows name only the file's last path
// component. Refusal gives a fixed text with no subject. Unexpected rows show the full path and,
// for Unreadable, the detail after a colon. A kind with no message of its own gets a fixed prefix
// followed by its English description.
TEST(Result, EveryExpectedFailureHasItsOwnMessage) {
    using Form = FailureMessage::Form;
    const struct {
        Result result;
        Form form;
        std::string text;
    } cases[] = {
        {{ResultKind::NotACatalogue, "/home/u/ravelund/epub/library.bin"}, Form::WrongFile,
         "\"library.bin\" non \xC3\xA8 un file libreria!"},
        {{ResultKind::NotABookmarkFile, "/libri/Libro.epub/OEBPS/bkmfile.bin"}, Form::WrongFile,
         "\"bkmfile.bin\" non \xC3\xA8 un file segnalibri!"},
        {{ResultKind::NotABook, "/d/Rotto.epub", "not a ZIP archive: /d/Rotto.epub"}, Form::Refusal, "File non valido"},
        {{ResultKind::Unreadable, "/home/u/ravelund/epub/library.bin", "Is a directory"}, Form::Unexpected,
         "Impossibile aprire il file \"/home/u/ravelund/epub/library.bin\": Is a directory"},
        {{ResultKind::Missing, "/l/bookcmd.txt"}, Form::Unexpected, "Impossibile aprire il file \"/l/bookcmd.txt\""},
        {{ResultKind::InvalidNumber, "x", "playOrder"}, Form::Unexpected, "'x' non \xC3\xA8 un numero intero valido"},
        {{ResultKind::NoPackage, "/libri/Libro.epub"}, Form::Unexpected,
         "Il libro non ha un documento di pacchetto leggibile"},
        // No window reports these; should one, it says what they are.
        {{ResultKind::NoSuchChapter, "/l/autobookmark.bin", "chapter 9"}, Form::Unexpected,
         "Errore imprevisto: the reading position names a chapter the book does not have: /l/autobookmark.bin "
         "(chapter 9)"},
    };
    for (const auto& c : cases) {
        const FailureMessage message = failureMessage(c.result);
        // The expected text is printed when the form is wrong, so the failing row can be found.
        EXPECT_EQ(message.form, c.form) << c.text;
        EXPECT_EQ(message.text, c.text);
    }
}

// tryReadWholeFile reports Missing when the path or one of its parent folders does not exist, and
// Unreadable when the path is a folder.
TEST(Result, ReadingAFileSaysWhetherItIsMissingOrUnreadable) {
    TestFolder dir;
    std::string bytes = "kept";
    const Result missing = fileio::tryReadWholeFile(dir.path() / "none.bin", bytes);
    EXPECT_EQ(missing.kind, ResultKind::Missing);
    EXPECT_EQ(missing.subject, dir / "none.bin");
    // A path below a nonexistent file is still Missing, not Unreadable.
    EXPECT_EQ(fileio::tryReadWholeFile(dir.path() / "none.bin" / "below", bytes).kind, ResultKind::Missing);
    std::filesystem::create_directory(dir.path() / "folder.bin");
    EXPECT_EQ(fileio::tryReadWholeFile(dir.path() / "folder.bin", bytes).kind, ResultKind::Unreadable);
    // The failed reads above left bytes as it was, so no partial output is written on these
    // failures.
    EXPECT_EQ(bytes, "kept");

    // The content is built with an explicit length of 3 so it holds a zero byte; the read must
    // return all three bytes, not stop at the zero.
    writeFile(dir.path() / "some.bin", std::string("a\0b", 3));
    EXPECT_TRUE(fileio::tryReadWholeFile(dir.path() / "some.bin", bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    // readWholeFile throws instead of returning a Result. Its FileError message is the Unexpected
    // text for Missing, followed by the system's error string.
    try {
        fileio::readWholeFile(dir.path() / "none.bin");
        ADD_FAILURE() << "no error";
    } catch (const fileio::FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Impossibile aprire il file \"" + (dir / "none.bin") + "\": No such file or directory");
    }
}
