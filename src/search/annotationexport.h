// "Esporta annotazioni": the bookmarks, notes and highlights of a book that
// is not open, read from its folder and written in book order, each with
// its chapter, page and text, to a web page and a plain text file that any
// browser or editor reads with a screen reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "search/highlights.h"

namespace annotationexport {

enum class Kind { Bookmark, Note, Highlight };

struct Annotation {
    Kind kind = Kind::Bookmark;
    int spIndex = 0;
    std::string chapter;     // the table of contents' title for the chapter
    std::optional<int> page;  // nothing where the pages of its chapter are not known
    std::string text;         // a bookmark's title, a note's text, the highlighted text
    std::string note;         // a highlight's note; empty: none
    highlights::Colour colour = highlights::Colour::Giallo;  // a highlight's
    friend bool operator==(const Annotation&, const Annotation&) = default;
};

struct BookAnnotations {
    std::string title;
    std::string author;
    std::vector<Annotation> annotations;  // in book order
    // Annotation files of the book that are not what their name says: the
    // user is told of each, and the others are exported.
    std::vector<Result> wrongFiles;
};

// The annotations of the book in this folder (its library entry's title and
// author given), in book order: by chapter, then by their place in it (by
// the height they begin at where the pages of the chapter are known,
// otherwise the bookmarks first and the notes and highlights in the order
// of the text). A bookmark's page is the one it was set on; the page of a
// note or a highlight is counted from the pages the book folder remembers
// from the last reading, and unknown where it remembers none.
BookAnnotations readAnnotations(const std::string& epubFolder, std::string title, std::string author);

// The two files' contents: a web page (UTF-8) with a heading for the book,
// one for each chapter and one for each annotation, and a plain text
// (UTF-8, with a byte-order mark, which any editor takes as such) of the
// same lines.
std::string htmlExport(const BookAnnotations& book);
std::string textExport(const BookAnnotations& book);

// The files a name chosen by the user stands for: the name without an
// extension ".html", ".htm" or ".txt", then ".html" and ".txt".
struct Files {
    std::string html;
    std::string text;
    friend bool operator==(const Files&, const Files&) = default;
};
Files exportFiles(std::string_view chosen);

// The name the save dialog suggests for a book: its title and
// " - annotazioni", a space for every character a file name cannot hold
// here or on other systems.
std::string suggestedName(std::string_view title);

// Writes both files; throws fileio::FileError when either cannot be
// written, and then replaces neither: nothing is left half-written.
void writeExport(const BookAnnotations& book, const Files& files);

}  // namespace annotationexport
