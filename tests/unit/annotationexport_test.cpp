/*
 * Checks the export of a book's annotations. The fixture writes a three-chapter book with
 * bookmark, note and highlight files and a page file for the first two chapters; readAnnotations
 * gathers all three kinds into one list in book order with each chapter's title and, where known,
 * a page, and lists the files it could not read. textExport and htmlExport render that same list,
 * exportFiles turns one chosen name into the web page and text file paths, and writeExport writes
 * both or leaves things as they were.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "books.h"
#include "platform/fileio.h"
#include "search/annotationexport.h"
#include "search/bookmarks.h"
#include "search/highlights.h"
#include "search/notes.h"
#include "testfolder.h"
#include "viewer/pagecache.h"

using namespace annotationexport;
using highlights::Colour;

namespace {

// A book of three chapters with bookmarks, notes and highlights in each;
// the pages of the first two chapters counted at a page height of 600.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::writeTree(book_, fixture::epubFiles(fixture::sampleBook(3)));
        bookmarks::TbkmRecordList marks;
        // Bookmarks are added out of book order; the list read back must sort them by chapter.
        marks.Add({2, 50, 7, u"Capitolo 3"});
        marks.Add({1, 300, 4, u"Capitolo 2"});
        marks.Add({0, 0, 1, u"Inizio"});
        bookmarks::writeBookmarkFile(marks, bookmarks::bookmarkFilePath(packageFolder()));
        notes::TNoteList noteList;
        noteList.Add({2, 5, 0, 4, 1.0, u"Nota <b>&"});
        noteList.Add({1, 4, 0, 2, 1.0, u"Nota\r\nsu due righe"});
        notes::writeNoteFile(noteList, notes::noteFilePath(folder()));
        highlights::THighlightList list;
        // The highlight text has a line break and extra spaces, which the export must collapse
        // into one line.
        list.Add(highlightAt(0, 1, u"Paragrafo 1 del\n   capitolo 1.", Colour::Giallo, u"Perch\u00E9?"));
        list.Add(highlightAt(1, 1, u"Paragrafo 2", Colour::Verde, u""));
        list.Add(highlightAt(2, 4, u"del capitolo 3", Colour::Azzurro, u""));
        highlights::writeHighlightFile(list, highlights::highlightFilePath(folder()));

        pagination::TMyChapterList chapters;
        // Page counts for the first two chapters only, with the element heights the highlights and
        // notes are placed by; the third chapter's pages stay unknown.
        pagination::addChapter(chapters, 1000, 600, false, {u"", {{0, 0, 0}, {0, 0, 100}, {0, 0, 500}}});
        pagination::addChapter(chapters, 1800, 600, false, {u"", {{0, 0, 0}, {0, 0, 100}, {0, 0, 700}}});
        std::vector<pagecache::ChapterFile> files;
        for (int i = 1; i <= 3; ++i)
            files.push_back(pagecache::chapterFile(packageFolder(), "Text/cap" + std::to_string(i) + ".xhtml"));
        // The page file lists all three chapter files but holds counts for two.
        pagecache::writePageFile(folder(), pagecache::layoutFor(800, 600, {}, "regole"), files, chapters);
    }

    // Start and measured element are set to the same one, so the highlight's place in its chapter
    // is that element.
    static highlights::THighlight highlightAt(int spIndex, int element, std::u16string text, Colour colour,
                                              std::u16string note) {
        highlights::THighlight h;
        h.spIndex = spIndex;
        h.startElement = element;
        h.measuredElement = element;
        h.text = std::move(text);
        h.colour = colour;
        h.note = std::move(note);
        return h;
    }

    std::string folder() const { return book_.string(); }
    std::string packageFolder() const { return folder() + "/OEBPS/"; }

    TestFolder root_;
    std::filesystem::path book_ = root_.path() / "Libro.epub";
};

// Each h1 to h3 whose text has no tags, as "level text", so the order and nesting of the HTML
// export can be compared in one list.
std::vector<std::string> headings(const std::string& html) {
    std::vector<std::string> out;
    const std::regex heading("<h([123])>([^<]*)</h[123]>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), heading); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str() + " " + (*it)[2].str());
    return out;
}

}  // namespace

TEST_F(ExportTest, EveryKindOfAnnotationInBookOrderWithItsChapterAndPage) {
    const BookAnnotations book = readAnnotations(folder(), "Libro di prova", "Autrice Prova");
    EXPECT_TRUE(book.wrongFiles.empty());
    // The first two chapters by the height each begins at; the third, whose
    // pages are not known, its bookmark first and then the text's order.
    const std::vector<Annotation> expected = {
        {Kind::Bookmark, 0, "Capitolo 1", 1, "Inizio", ""},
        {Kind::Highlight, 0, "Capitolo 1", 1, "Paragrafo 1 del capitolo 1.", "Perch\xC3\xA9?", Colour::Giallo},
        {Kind::Highlight, 1, "Capitolo 2", 3, "Paragrafo 2", "", Colour::Verde},
        {Kind::Bookmark, 1, "Capitolo 2", 4, "Capitolo 2", ""},
        {Kind::Note, 1, "Capitolo 2", 4, "Nota\nsu due righe", ""},
        {Kind::Bookmark, 2, "Capitolo 3", 7, "Capitolo 3", ""},
        {Kind::Highlight, 2, "Capitolo 3", std::nullopt, "del capitolo 3", "", Colour::Azzurro},
        {Kind::Note, 2, "Capitolo 3", std::nullopt, "Nota <b>&", ""},
    };
    EXPECT_EQ(book.annotations, expected);

    // The text starts with a UTF-8 byte order mark; the note's CR LF becomes one line break, and
    // HTML characters stay as written.
    EXPECT_EQ(textExport(book),
              "\xEF\xBB\xBF"
              "Annotazioni: Libro di prova\n"
              "Autore: Autrice Prova\n"
              "3 segnalibri, 2 note e 3 evidenziazioni, nell'ordine del libro.\n"
              "Dove la pagina non \xC3\xA8 indicata, le pagine del capitolo non sono ancora state contate: aprendo "
              "il libro e aspettando la fine del conteggio, una nuova esportazione le indica.\n"
              "\nCapitolo 1\n"
              "\nSegnalibro, pagina 1:\nInizio\n"
              "\nEvidenziazione gialla, pagina 1:\nParagrafo 1 del capitolo 1.\nNota: Perch\xC3\xA9?\n"
              "\nCapitolo 2\n"
              "\nEvidenziazione verde, pagina 3:\nParagrafo 2\n"
              "\nSegnalibro, pagina 4:\nCapitolo 2\n"
              "\nNota, pagina 4:\nNota\nsu due righe\n"
              "\nCapitolo 3\n"
              "\nSegnalibro, pagina 7:\nCapitolo 3\n"
              "\nEvidenziazione azzurra:\ndel capitolo 3\n"
              "\nNota:\nNota <b>&\n");

    const std::string html = htmlExport(book);
    // Annotations with no known page have headings without ", pagina".
    EXPECT_EQ(headings(html),
              (std::vector<std::string>{"1 Annotazioni: Libro di prova", "2 Capitolo 1", "3 Segnalibro, pagina 1",
                                        "3 Evidenziazione gialla, pagina 1", "2 Capitolo 2",
                                        "3 Evidenziazione verde, pagina 3", "3 Segnalibro, pagina 4",
                                        "3 Nota, pagina 4", "2 Capitolo 3", "3 Segnalibro, pagina 7",
                                        "3 Evidenziazione azzurra", "3 Nota"}));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"it\">", 0), 0u);
    for (const char* piece :
         {"<meta charset=\"utf-8\" />", "<title>Annotazioni: Libro di prova</title>",
          "<p>3 segnalibri, 2 note e 3 evidenziazioni, nell'ordine del libro.</p>",
          "<blockquote><p><mark class=\"gialla\">Paragrafo 1 del capitolo 1.</mark></p></blockquote>\n"
          "<p>Nota: Perch\xC3\xA9?</p>",
          "<p>Nota<br />su due righe</p>", "<p>Nota &lt;b&gt;&amp;</p>", "mark.gialla { background-color: #FFEE58;"})
        EXPECT_NE(html.find(piece), std::string::npos) << piece;
}

TEST_F(ExportTest, AFileThatIsNotWhatItsNameSaysIsToldAndTheOthersExported) {
    // The note file is made unreadable and the page file removed: only the note file is reported,
    // a missing page file is not.
    fileio::writeWholeFileAtomic(fileio::toPath(notes::noteFilePath(folder())), "rotto");
    std::filesystem::remove(pagecache::pageFilePath(folder()));
    const BookAnnotations book = readAnnotations(folder(), "T", "");
    ASSERT_EQ(book.wrongFiles.size(), 1u);
    EXPECT_EQ(book.wrongFiles[0].kind, ResultKind::NotANoteFile);
    EXPECT_EQ(book.annotations.size(), 6u);
    for (const Annotation& a : book.annotations)
        EXPECT_EQ(a.page.has_value(), a.kind == Kind::Bookmark) << a.text;
    // With an empty author the text has no author line.
    EXPECT_EQ(textExport(book).find("Autore"), std::string::npos);
    EXPECT_EQ(headings(htmlExport(book))[0], "1 Annotazioni: T");
}

TEST(Export, TheFilesANameStandsFor) {
    const std::pair<const char*, const char*> cases[] = {
        {"/d/Note", "/d/Note"},         {"/d/Note.html", "/d/Note"},     {"/d/Note.HTM", "/d/Note"},
        {"/d/Note.txt", "/d/Note"},     {"/d/Note.epub", "/d/Note.epub"}, {"/d/.html", "/d/.html"},
        {"/d/a.txt.html", "/d/a.txt"},
    };
    // A final .html, .htm (any case) or .txt is dropped before both extensions are added; any
    // other extension, or a name that is only an extension, is kept, and only one extension is
    // dropped ("a.txt.html" gives "a.txt").
    for (const auto& [chosen, base] : cases)
        EXPECT_EQ(exportFiles(chosen), (Files{std::string(base) + ".html", std::string(base) + ".txt"})) << chosen;
    const std::pair<const char*, const char*> names[] = {
        {"Il libro", "Il libro - annotazioni"},
        {"Uno/due: \"tre\"?", "Uno due   tre   - annotazioni"},
        {"..", "Libro - annotazioni"},
        {"Citt\xC3\xA0", "Citt\xC3\xA0 - annotazioni"},
    };
    // Slash, colon, double quote and question mark each become one space, with no spaces merged; a
    // title of ".." falls back to "Libro".
    for (const auto& [title, name] : names) EXPECT_EQ(suggestedName(title), name) << title;
}

TEST_F(ExportTest, BothFilesAreWrittenOrNeither) {
    const BookAnnotations book = readAnnotations(folder(), "Libro di prova", "");
    TestFolder out;
    const Files files = exportFiles(out / "Appunti.html");
    writeExport(book, files);
    EXPECT_EQ(fileio::readWholeFile(fileio::toPath(files.html)), htmlExport(book));
    EXPECT_EQ(fileio::readWholeFile(fileio::toPath(files.text)), textExport(book));

    // The text file cannot be written: the web page stays as it was, and no
    // temporary file is left beside either.
    fileio::writeWholeFileAtomic(fileio::toPath(files.html), "prima");
    // The text file is sent into a folder that does not exist, so writing it must fail.
    const Files blocked{files.html, (out.path() / "manca" / "Appunti.txt").string()};
    EXPECT_THROW(writeExport(book, blocked), fileio::FileError);
    EXPECT_EQ(fileio::readWholeFile(fileio::toPath(files.html)), "prima");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    // Only the two files from the first export are there: no temporary file was left behind.
    EXPECT_EQ(left, (std::vector<std::string>{"Appunti.html", "Appunti.txt"}));
}
