// Damaged books in the windows: the reader gets a clear message or what can
// be read, never a crash, and the files written before stay whole.
#include <filesystem>
#include <fstream>
#include <set>

#include "answermessages.h"
#include "books.h"
#include "harness.h"
#include "platform/desktop_ui.h"
#include "platform/fileio.h"
#include "platform/wxtext.h"
#include "readingwindow.h"
#include "tmpfs.h"
#include "viewer/pagination.h"
#include "viewer/readingposition.h"

namespace fs = std::filesystem;

namespace {

class Damaged : public gui::ReadingWindowTest {
protected:
    std::vector<std::string> libraryContent() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(libraryFolder()))
            names.push_back(fs::relative(e.path(), libraryFolder()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The tests choose their own files.
    gui::ScopedOverride<decltype(chooseFileToOpen)> chooser_{chooseFileToOpen};
};

}  // namespace

TEST_F(Damaged, ATruncatedArchiveIsRefusedAndTheLibraryStaysAsItWas) {
    installBook(fixture::sampleBook(1));
    const std::vector<std::string> before = libraryContent();
    const std::string catalogue = fileio::readWholeFile(libraryFolder() / "library.bin");

    fixture::writeZip(home() / "intero.epub", fixture::epubFiles(fixture::sampleBook(3)));
    const std::string whole = fileio::readWholeFile(home() / "intero.epub");
    const fs::path cut = home() / "Rotto.epub";
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 30);
    chooseFileToOpen = [&](wxWindow*) { return cut.string(); };

    startProgram();
    wxTEST_DIALOG(windows_->MainForm->addEpubFromDialog(),
                  gui::ExpectMessage(wxS("File non valido"), wxS("Attenzione"), wxID_OK, wxICON_NONE));
    EXPECT_EQ(windows_->MainForm->ListView1->GetItemCount(), 1u);
    EXPECT_EQ(fileio::readWholeFile(libraryFolder() / "library.bin"), catalogue);

    // What a failed extraction may leave goes at the next start.
    destroyProgram();
    startProgram();
    EXPECT_EQ(windows_->MainForm->ListView1->GetItemCount(), 1u);
    EXPECT_EQ(libraryContent(), before);
}

// A damaged download: the package names chapter files that the archive
// lacks. The book opens without a word about them, and each, when reached,
// shows a page that names it, spoken as the reader lands.
TEST_F(Damaged, MissingChaptersOpenWithoutAMessageAndEachShowsItsOwnPage) {
    fixture::Book book = fixture::sampleBook(5);
    book.chapters[2].href = "Text/\xE4\xB8\x89.xhtml";  // a name as real books have them
    const std::set<int> missing = {2, 3, 5};
    const auto fileName = [&](int n) { return fs::path(book.chapters[n - 1].href).filename().string(); };
    installBook(book);
    for (const int n : missing) fs::remove(packageFolder() / book.chapters[n - 1].href);

    gui::AnswerMessages messages;
    std::vector<bool> shown;
    bool focusInDocument = false, counted = false;
    read([&](TShowBookForm& form) {
        const auto shows = [&](int n) {
            return missing.count(n) ? !form.EmbeddedWB1->Busy() &&
                                          script(form, "document.querySelector('p').textContent") ==
                                              "Questo capitolo non si trova nel libro: " + fileName(n) &&
                                          landingText(form).starts_with("Questo capitolo")
                                    : showsChapter(form, n);
        };
        shown.push_back(gui::waitFor([&] { return shows(1); }));
        focusInDocument = gui::waitFor([&] { return pageHasFocus(form); });
        // Every chapter by F7, then back to the missing ones from the
        // table of contents.
        for (int n = 2; n <= 5; ++n) {
            gui::pressKey(form.EmbeddedWB1, WXK_F7);
            shown.push_back(gui::waitFor([&] { return form.place.currentSpine == n - 1 && shows(n); }));
        }
        for (const int n : missing) {
            form.openIndexEntry(n - 1);
            shown.push_back(gui::waitFor([&] { return shows(n); }));
        }
        focusInDocument = focusInDocument && gui::waitFor([&] { return pageHasFocus(form); });
        // A missing chapter counts as one page; the book's pages are counted.
        counted = gui::waitFor([&] { return form.paginated(); }, std::chrono::seconds(40)) &&
                  form.pages.MyChapterList.Count() == 5;
    });
    EXPECT_EQ(shown, std::vector<bool>(8, true));
    EXPECT_TRUE(focusInDocument);
    EXPECT_TRUE(counted);
    EXPECT_TRUE(messages.seen.empty()) << messages.seen[0].text;
    // The chapters there are prepared once, and the next opening has nothing
    // to say either.
    EXPECT_TRUE(fs::exists(packageFolder() / "charset.ok"));
    EXPECT_NE(fileio::readWholeFile(packageFolder() / "Text" / "cap4.xhtml").find("<meta charset"), std::string::npos);
    for (const int n : missing) EXPECT_FALSE(fs::exists(packageFolder() / book.chapters[n - 1].href)) << n;
    read([](TShowBookForm&) {});
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_TRUE(windows_->MainForm->IsShown());
}

// A picture book: its spine is SVG documents (and an image), each a page of
// its own that is shown, counted at its laid-out height, reached by F7 and
// F6, and spoken by its title or text alternative as the reader lands.
TEST_F(Damaged, APictureBookIsCountedAndEveryPictureIsReachedAndSpoken) {
    const auto svg = [](const std::string& attributes, const std::string& content) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes +
               ">" + content + "<rect x=\"10\" y=\"10\" width=\"200\" height=\"100\" fill=\"#447\"/></svg>\n";
    };
    // A one-pixel PNG.
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
        "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x70\x70\x28"
        "\xf8\x0f\x00\x03\xa4\x01\xf0\xe0\x3f\xbe\x7d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        70);
    fixture::Book book;
    book.title = "Album";
    book.chapters = {
        {"Images/p1.svg", "Copertina", svg("width=\"300\" height=\"200\"", "<title>Il treno alla stazione</title>")},
        // Three screens high: counted as the pages it fills.
        {"Images/p2.svg", "Tavola 2", svg("width=\"300\" height=\"3000\"", "")},
        {"Images/p3.svg", "Tavola 3", svg("width=\"300\" height=\"200\" aria-label=\"La cupola\"", "")},
        {"Images/p4.png", "Tavola 4", png},
    };
    for (auto& c : book.chapters) c.mediaType = c.href.ends_with(".png") ? "image/png" : "image/svg+xml";
    installBook(book);

    gui::AnswerMessages messages;
    std::vector<std::string> spoken;
    int height = 0, smallSize = 0, tallSize = 0, tallHeight = 0, chapters = 0;
    std::string captionAtEnd;
    read([&](TShowBookForm& form) {
        const auto landed = [&](int spine) {
            std::string text;
            const bool ok = gui::waitFor([&] {
                if (form.place.currentSpine != spine || form.EmbeddedWB1->Busy() || !pageHasFocus(form)) return false;
                text = landingText(form);
                return !text.empty();
            });
            return ok ? text : "(nothing, in picture " + std::to_string(spine + 1) + ")";
        };
        spoken.push_back(landed(0));
        ASSERT_TRUE(gui::waitFor([&] { return form.paginated(); }, std::chrono::seconds(40)));
        height = form.pageHeight();
        chapters = form.pages.MyChapterList.Count();
        smallSize = form.pages.MyChapterList.Get(0).totalSize;
        tallSize = form.pages.MyChapterList.Get(1).totalSize;
        for (int n = 1; n < 4; ++n) {
            gui::pressKey(form.EmbeddedWB1, WXK_F7);
            spoken.push_back(landed(n));
            if (n == 1) tallHeight = documentHeight(form);
        }
        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        spoken.push_back(landed(2));
        const wxString expected = wxString::Format("Album Pagina %d di %d",
                                                   form.pages.MyChapterList.Get(2).startSize / height + 1,
                                                   pagination::totalPages(form.pages.totalBookSize, height));
        gui::waitFor([&] { return form.GetTitle() == expected; });
        captionAtEnd = toUtf8(form.GetTitle()) + " / " + toUtf8(expected);
    });
    EXPECT_EQ(spoken, (std::vector<std::string>{"Il treno alla stazione", "Immagine senza descrizione", "La cupola",
                                                "Immagine senza descrizione", "La cupola"}));
    EXPECT_EQ(chapters, 4);
    // Each picture is laid out at its own height and counted whole: a small
    // one is one page, the tall one the pages it fills.
    EXPECT_EQ(smallSize, height);
    EXPECT_GE(tallHeight, 3000);
    EXPECT_EQ(tallSize, (tallHeight / height + 1) * height);
    const size_t slash = captionAtEnd.find(" / ");
    EXPECT_EQ(captionAtEnd.substr(0, slash), captionAtEnd.substr(slash + 3));
    EXPECT_TRUE(messages.seen.empty()) << messages.seen[0].text;
    // Pictures are shown as they are: none is rewritten.
    EXPECT_EQ(fileio::readWholeFile(packageFolder() / "Images" / "p4.png"), png);
    EXPECT_EQ(fileio::readWholeFile(packageFolder() / "Images" / "p2.svg"), book.chapters[1].body);
}

TEST_F(Damaged, ANonIntegerPlayOrderIsReportedAndTheWindowOpens) {
    installBook(fixture::sampleBook(2));
    std::string ncx = fileio::readWholeFile(packageFolder() / "toc.ncx");
    ncx.replace(ncx.find("playOrder=\"2\""), 13, "playOrder=\"x\"");
    fileio::writeWholeFileAtomic(packageFolder() / "toc.ncx", ncx);

    bool opened = false;
    wxTEST_DIALOG(read([&](TShowBookForm& form) { opened = form.IsShown(); }),
                  gui::ExpectMessage(wxString::FromUTF8("'x' non \xC3\xA8 un numero intero valido."), wxS("raveLund")));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(windows_->MainForm->IsShown());
}

TEST_F(Damaged, ChaptersWithABrokenHeadAreShown) {
    installBook(fixture::sampleBook(3));
    const auto body = [](int n) {
        return "<h1 id=\"inizio\">Capitolo " + std::to_string(n) + "</h1><p>Testo.</p>";
    };
    const fs::path text = packageFolder() / "Text";
    std::ofstream(text / "cap1.xhtml", std::ios::trunc) << "<html><body>" + body(1) + "</body></html>";
    std::ofstream(text / "cap2.xhtml", std::ios::trunc)
        << "<HTML><HEAD><TITLE>Due</TITLE></HEAD><BODY>" + body(2) + "</BODY></HTML>";
    std::ofstream(text / "cap3.xhtml", std::ios::trunc)
        << "<html><head><title>Tre</title><body>" + body(3) + "</body></html>";

    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 2); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 3); }));
    });
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_TRUE(fs::exists(packageFolder() / "charset.ok"));
}

// Tests run as root, so permissions stop no write: a folder where the
// reading position must be written stands for a read-only book folder.
TEST_F(Damaged, AReadingPositionThatCannotBeWrittenIsReportedAndTheLibraryComesBack) {
    installBook(fixture::sampleBook(2));
    read([&](TShowBookForm& form) { EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); })); });
    const std::string position = fileio::readWholeFile(bookFolder() / "autobookmark.bin");
    const std::string chapter = fileio::readWholeFile(packageFolder() / "Text" / "cap1.xhtml");

    fs::remove(bookFolder() / "autobookmark.bin");
    fs::create_directory(bookFolder() / "autobookmark.bin");
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) { EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); })); });
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].caption, wxS("raveLund"));
    EXPECT_NE(messages.seen[0].text.Find(wxS("autobookmark.bin")), wxNOT_FOUND) << messages.seen[0].text;
    EXPECT_TRUE(windows_->MainForm->IsShown());
    EXPECT_TRUE(fs::is_directory(bookFolder() / "autobookmark.bin"));
    EXPECT_EQ(fileio::readWholeFile(packageFolder() / "Text" / "cap1.xhtml"), chapter);
    EXPECT_EQ(position.size(), readingposition::kFileSize);
}

// A read-only file system refuses even root: a tmpfs of its own, mounted over
// the book folder, stands for a book on a read-only medium.
TEST_F(Damaged, AReadOnlyBookIsReadAndEveryRefusedWriteIsReported) {
    fs::create_directories(bookFolder());
    fixture::Tmpfs disk(bookFolder(), "1m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    installBook(fixture::sampleBook(2));
    const std::string chapter = fileio::readWholeFile(packageFolder() / "Text" / "cap1.xhtml");
    ASSERT_TRUE(disk.makeReadOnly()) << disk.error();

    gui::AnswerMessages messages;
    bool shown = false, focusInDocument = false;
    size_t messagesWhileReading = 0;
    read([&](TShowBookForm& form) {
        shown = gui::waitFor([&] { return showsChapter(form, 1); });
        focusInDocument = gui::waitFor([&] { return pageHasFocus(form); });
        messagesWhileReading = messages.seen.size();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(focusInDocument);
    // At the opening: the first chapter named, the other refused writes
    // (a chapter, the marker, the style sheet) counted; at the closing, the
    // reading position.
    ASSERT_EQ(messagesWhileReading, 1u);
    ASSERT_EQ(messages.seen.size(), 2u);
    EXPECT_NE(messages.seen[0].text.Find(wxS("cap1.xhtml")), wxNOT_FOUND) << messages.seen[0].text;
    EXPECT_TRUE(messages.seen[0].text.EndsWith(wxS(". Ci sono stati altri 3 errori."))) << messages.seen[0].text;
    EXPECT_NE(messages.seen[1].text.Find(wxS("autobookmark.bin")), wxNOT_FOUND) << messages.seen[1].text;
    EXPECT_TRUE(windows_->MainForm->IsShown());
    EXPECT_EQ(fileio::readWholeFile(packageFolder() / "Text" / "cap1.xhtml"), chapter);
}

// A chapter that is not well-formed XML is shown up to its first error, as
// the engine does it, under a notice told in Italian before the parser's own
// words; the reader lands on the chapter's first text as ever.
TEST_F(Damaged, AChapterThatIsNotWellFormedIsShownWithAnItalianNotice) {
    fixture::Book book = fixture::sampleBook(2);
    book.chapters[0].body = "<h1 id=\"inizio\">Capitolo 1</h1>\n<p>Uno <b>due.</p><p>Tre.</p>\n";
    installBook(book);
    gui::AnswerMessages messages;
    std::string shown, landed;
    read([&](TShowBookForm& form) {
        gui::waitFor([&] {
            landed = landingText(form);
            return !form.EmbeddedWB1->Busy() && !landed.empty();
        });
        shown = script(form, "document.documentElement.textContent");
    });
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(landed, "Capitolo 1");
    EXPECT_TRUE(shown.starts_with("Questo capitolo contiene errori:")) << shown;
    EXPECT_NE(shown.find("Qui sotto il capitolo \xC3\xA8 mostrato fino al primo errore."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("This page"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Below is"), std::string::npos) << shown;
}
