/*
 * Unpacks an EPUB archive into a book folder of its own inside the library folder and reads the
 * book's title and author from it. The steps run in a fixed order: open the archive, reject it if
 * it has no entries, work out the folder, extract, close, then read the metadata. Every failure
 * becomes the same NotABook result carrying its cause, and the folder name is still returned after
 * a failed extraction.
 */
#include "shell/addbook.h"

#include "epub/package.h"
#include "platform/fileio.h"
#include "shell/catalogue.h"
#include "zip/extractor.h"

// Example: library "/lib" and file "/home/u/Libro.epub" give "/lib/Libro.epub". The ".epub" ending
// stays in the name, and the start-up sweep relies on it.
std::string bookFolderFor(const std::string& libraryFolder, const std::string& epubFile) {
    return joinLibraryPath(libraryFolder, fileio::fromPath(fileio::toPath(epubFile).filename()));
}

namespace {

// Whatever the cause, the reader is told the same: the file cannot be added.
Result refused(const std::string& epubFile, const std::string& cause) {
    return {ResultKind::NotABook, epubFile, cause};
}

}  // namespace

UnpackedBook unpackBook(zipextract::ZipExtractor& extractor, const std::string& epubFile,
                        const std::string& libraryFolder) {
    UnpackedBook book;
    if (const Result opened = extractor.open(epubFile); !opened) {
        book.result = refused(epubFile, opened.description());
        return book;
    }
    if (extractor.archiveName().empty() || extractor.entryCount() == 0) {
        book.result = refused(epubFile, "no entries");
        return book;
    }
    // The folder is set before extraction so that the caller learns where a partial extraction
    // went, even when the book is refused.
    book.bookFolder = bookFolderFor(libraryFolder, epubFile);
    const Result extracted = extractor.extractAll(book.bookFolder);
    // Closing comes before the check, so the archive is released after a failed extraction as well
    // as a successful one.
    extractor.close();
    if (!extracted) {
        book.result = refused(epubFile, extracted.description());
        return book;
    }
    epub::title_and_creator(book.bookFolder, book.title, book.author);
    return book;
}
