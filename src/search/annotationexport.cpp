/*
 * Gathers a book's bookmarks, notes and highlights into one list in reading order, then writes it
 * as an HTML page and a plain-text file. readAnnotations reads the three files and places each
 * note and highlight against the remembered pages. It sorts everything with sortInBookOrder and
 * only then adds chapter titles. htmlExport and textExport render the resulting BookAnnotations
 * with the same counts, headings and chapter breaks. exportFiles derives the two paths from the
 * name the user chose, and writeExport writes both files before committing either.
 */
#include "search/annotationexport.h"

#include <algorithm>
#include <tuple>

#include "epub/package.h"
#include "epub/xmlscanner.h"
#include "platform/fileio.h"
#include "platform/textconv.h"
#include "search/bookmarks.h"
#include "search/notes.h"
#include "viewer/pagecache.h"

namespace annotationexport {
namespace {

// Where an annotation stands in its chapter, for the book order: see
// readAnnotations.
struct Placed {
    Annotation annotation;
    std::optional<int> top;  // its height in the chapter, where known
    int element = 0;         // a note's or highlight's place in the text
    int character = 0;
};

std::string chapterTitle(const epub::TMyIndexList& index, int spIndex) {
    std::string title = bookmarks::bookmarkTitle(index, spIndex);
    // A chapter without a bookmark title gets a numbered one: spIndex 0 becomes Capitolo 1.
    return title.empty() ? "Capitolo " + std::to_string(spIndex + 1) : title;
}

void sortInBookOrder(std::vector<Placed>& placed) {
    // A chapter is ordered by height only when every note and highlight in
    // it has one: heights and places in the text do not compare.
    std::vector<int> unmeasured;
    for (const Placed& p : placed)
        if (p.annotation.kind != Kind::Bookmark && !p.top) unmeasured.push_back(p.annotation.spIndex);
    const auto key = [&](const Placed& p) {
        const bool byHeight = std::find(unmeasured.begin(), unmeasured.end(), p.annotation.spIndex) == unmeasured.end();
        const bool bookmark = p.annotation.kind == Kind::Bookmark;
        // In a measured chapter the order is by height, then by place in the text. A bookmark's -1
        // puts it before a note or highlight at the same height.
        if (byHeight) return std::make_tuple(p.annotation.spIndex, 0, p.top.value_or(0), bookmark ? -1 : p.element,
                                             bookmark ? -1 : p.character);
        // In an unmeasured chapter all bookmarks come first, by height, then notes and highlights
        // by element and character. Example in spIndex 3: a bookmark at height 500 gives (3, 0,
        // 500, 0, 0), and a note at element 7 gives (3, 1, 7, character, 0), so the bookmark sorts
        // first.
        return std::make_tuple(p.annotation.spIndex, bookmark ? 0 : 1, bookmark ? p.top.value_or(0) : p.element,
                               bookmark ? 0 : p.character, 0);
    };
    // stable_sort keeps equal keys in the order they were added: bookmarks, then notes, then
    // highlights, each in file order.
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) { return key(a) < key(b); });
}

std::string countOf(size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "2 segnalibri, 1 nota e 3 evidenziazioni".
std::string counts(const BookAnnotations& book) {
    size_t n[3] = {0, 0, 0};
    // The kind's integer value is the index, and n[0], n[1] and n[2] are labelled below as
    // bookmarks, notes and highlights.
    for (const Annotation& a : book.annotations) ++n[static_cast<int>(a.kind)];
    std::vector<std::string> parts;
    if (n[0]) parts.push_back(countOf(n[0], "segnalibro", "segnalibri"));
    if (n[1]) parts.push_back(countOf(n[1], "nota", "note"));
    if (n[2]) parts.push_back(countOf(n[2], "evidenziazione", "evidenziazioni"));
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The last two parts are joined by " e " and the others by commas. Three parts give a, b e
        // c; two give a e b; none gives an empty string.
        if (i > 0) out += i + 1 == parts.size() ? " e " : ", ";
        out += parts[i];
    }
    return out;
}

bool anyPageUnknown(const BookAnnotations& book) {
    return std::any_of(book.annotations.begin(), book.annotations.end(), [](const Annotation& a) { return !a.page; });
}

constexpr std::string_view kPagesUnknown =
    "Dove la pagina non \xC3\xA8 indicata, le pagine del capitolo non sono ancora state contate: "
    "aprendo il libro e aspettando la fine del conteggio, una nuova esportazione le indica.";

// "Evidenziazione gialla, pagina 12".
std::string headingOf(const Annotation& a) {
    std::string heading = a.kind == Kind::Bookmark ? "Segnalibro"
                          : a.kind == Kind::Note   ? "Nota"
                                                   : "Evidenziazione " + std::string(highlights::colourAdjective(a.colour));
    if (a.page) heading += ", pagina " + std::to_string(*a.page);
    return heading;
}

// A text of several lines as a paragraph, its line breaks kept.
std::string paragraph(std::string_view text) {
    std::string out = "<p>";
    size_t start = 0;
    // Each line is escaped on its own, so the <br /> added between lines stays markup. For
    // example, a, a line break, then b gives <p>a<br />b</p>. Empty text still gives an empty
    // paragraph.
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
        out += text::escapedMarkup(text.substr(start, at - start)) + "<br />";
        start = at + 1;
    }
    return out + text::escapedMarkup(text.substr(start)) + "</p>\n";
}

std::string hex(std::uint32_t rgb) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    // Six hex digits from the top of the low 24 bits down; 0xFFFF00 gives #FFFF00 and any higher
    // bits are dropped.
    for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(rgb >> shift) & 0xF];
    return out;
}

}  // namespace

BookAnnotations readAnnotations(const std::string& epubFolder, std::string title, std::string author) {
    BookAnnotations book;
    book.title = std::move(title);
    book.author = std::move(author);
    epub::TXmlScanner scanner;
    epub::TMySpineList spine;
    epub::TMyIndexList index;
    std::string packageFolder;
    epub::FillIndex(epubFolder, scanner, spine, index, packageFolder);
    // Pages are remembered under the package folder; without one they are left empty.
    const pagecache::RememberedPages pages =
        packageFolder.empty() ? pagecache::RememberedPages{}
                              : pagecache::rememberedPages(epubFolder, packageFolder, epub::spineHrefs(spine));
    const auto wrong = [&](const Result& read) {
        // A missing or unreadable file only means fewer annotations and is passed over. Any other
        // failure, such as a wrong header, is kept in wrongFiles for the caller.
        if (!read && read.kind != ResultKind::Missing && read.kind != ResultKind::Unreadable)
            book.wrongFiles.push_back(read);
    };

    std::vector<Placed> placed;
    // Without a package folder the book has no bookmark file to read.
    bookmarks::TbkmRecordList marks;
    if (!packageFolder.empty()) wrong(bookmarks::readBookmarkFile(bookmarks::bookmarkFilePath(packageFolder), marks));
    for (const bookmarks::TbkmRecord& m : marks)
        placed.push_back({{Kind::Bookmark, m.spIndex, {}, m.page, text::utf16ToUtf8(m.title), {}}, m.offset});
    notes::TNoteList noteList;
    // Notes and highlights are read from the book folder itself, while bookmarks come from its
    // package folder.
    wrong(notes::readNoteFile(notes::noteFilePath(epubFolder), noteList));
    for (const notes::TNote& n : noteList)
        placed.push_back({{Kind::Note, n.spIndex, {},
                           pagination::elementPage(pages.chapters, n.spIndex, n.measuredElement, pages.pageHeight),
                           text::utf16ToUtf8(text::unifyLineBreaks<char16_t>(n.text, u"\n")), {}},
                          pagination::elementTop(pages.chapters, n.spIndex, n.measuredElement), n.element, n.character});
    highlights::THighlightList highlightList;
    wrong(highlights::readHighlightFile(highlights::highlightFilePath(epubFolder), highlightList));
    for (const highlights::THighlight& h : highlightList)
        placed.push_back({{Kind::Highlight, h.spIndex, {},
                           pagination::elementPage(pages.chapters, h.spIndex, h.measuredElement, pages.pageHeight),
                           text::utf16ToUtf8(highlights::oneLine(h.text)),
                           text::utf16ToUtf8(text::unifyLineBreaks<char16_t>(h.note, u"\n")), h.colour},
                          pagination::elementTop(pages.chapters, h.spIndex, h.measuredElement), h.startElement,
                          h.startCharacter});

    // Chapter titles are set only after sorting. Each annotation is moved out of placed, which is
    // not used again.
    sortInBookOrder(placed);
    for (Placed& p : placed) {
        p.annotation.chapter = chapterTitle(index, p.annotation.spIndex);
        book.annotations.push_back(std::move(p.annotation));
    }
    return book;
}

std::string htmlExport(const BookAnnotations& book) {
    const std::string title = "Annotazioni: " + text::escapedMarkup(book.title);
    std::string out = "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\" />\n<title>" + title +
                      "</title>\n<style>\n";
    // The highlights in their colours as on the white page, the words
    // telling the colour all the same.
    for (const highlights::Colour colour : highlights::kColours) {
        // Every colour gets a rule from its white-scheme look, whether or not the book uses that
        // colour.
        const highlights::Look look = highlights::colourLook(colour, ColourScheme::White);
        out += "mark." + std::string(highlights::colourAdjective(colour)) + " { background-color: " +
               hex(look.background) + "; color: " + hex(look.text) + "; }\n";
    }
    out += "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n";
    if (!book.author.empty()) out += "<p>Autore: " + text::escapedMarkup(book.author) + "</p>\n";
    out += "<p>" + text::escapedMarkup(counts(book)) + ", nell'ordine del libro.</p>\n";
    if (anyPageUnknown(book)) out += "<p>" + text::escapedMarkup(kPagesUnknown) + "</p>\n";
    const std::string* chapter = nullptr;
    for (const Annotation& a : book.annotations) {
        // A chapter heading is written whenever the title differs from the previous annotation's,
        // so each chapter's annotations must already be grouped by the sort.
        if (!chapter || *chapter != a.chapter) out += "<h2>" + text::escapedMarkup(a.chapter) + "</h2>\n";
        chapter = &a.chapter;
        out += "<h3>" + text::escapedMarkup(headingOf(a)) + "</h3>\n";
        // Highlight text is one line inside a mark within a blockquote. Bookmark titles and note
        // texts go through paragraph() so they keep their line breaks.
        if (a.kind == Kind::Highlight)
            out += "<blockquote><p><mark class=\"" + std::string(highlights::colourAdjective(a.colour)) + "\">" +
                   text::escapedMarkup(a.text) + "</mark></p></blockquote>\n";
        else
            out += paragraph(a.text);
        if (!a.note.empty()) out += paragraph("Nota: " + a.note);
    }
    return out + "</body>\n</html>\n";
}

std::string textExport(const BookAnnotations& book) {
    // The plain text takes every string as it is, without escaping.
    std::string out = "\xEF\xBB\xBF" "Annotazioni: " + book.title + "\n";
    if (!book.author.empty()) out += "Autore: " + book.author + "\n";
    out += counts(book) + ", nell'ordine del libro.\n";
    if (anyPageUnknown(book)) out += std::string(kPagesUnknown) + "\n";
    const std::string* chapter = nullptr;
    for (const Annotation& a : book.annotations) {
        if (!chapter || *chapter != a.chapter) out += "\n" + a.chapter + "\n";
        chapter = &a.chapter;
        out += "\n" + headingOf(a) + ":\n" + a.text + "\n";
        if (!a.note.empty()) out += "Nota: " + a.note + "\n";
    }
    return out;
}

Files exportFiles(std::string_view chosen) {
    std::string base(chosen);
    for (const std::string_view extension : {".html", ".htm", ".txt"}) {
        const size_t dot = base.size() >= extension.size() ? base.size() - extension.size() : std::string::npos;
        // Strips at most one of these extensions, ignoring case, and only when it follows a name.
        // notes.HTML gives notes.html and notes.txt. A bare .txt, or dir/.txt, keeps its extension
        // and gains .html and .txt.
        if (dot != std::string::npos && dot > 0 && base[dot - 1] != '/' &&
            text::asciiLower(base.substr(dot)) == extension) {
            base.erase(dot);
            break;
        }
    }
    return {base + ".html", base + ".txt"};
}

std::string suggestedName(std::string_view title) {
    std::string name;
    // Also those other systems refuse, should the file travel.
    for (const char c : title)
        name += (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos || (c >= 0 && c < ' ')) ? ' ' : c;
    // A name of dots alone names a folder.
    if (name.find_first_not_of(". ") == std::string::npos) name = "Libro";
    return name + " - annotazioni";
}

void writeExport(const BookAnnotations& book, const Files& files) {
    // Both are written beside their targets first; only then is either put
    // in place.
    fileio::AtomicFile html(fileio::toPath(files.html));
    fileio::AtomicFile plain(fileio::toPath(files.text));
    html.write(htmlExport(book));
    plain.write(textExport(book));
    html.commit();
    plain.commit();
}

}  // namespace annotationexport
