// What an operation that can fail in a way the program expects came to: a
// file that is missing or not what it should be, an archive that cannot be
// unpacked, a number in a book that cannot be read. The core returns it and
// never shows it; the window that named the file turns it into the user's
// message (failureMessage in errortext.h, reportFailure in messages_ui.h), or
// goes on quietly where the failure only means less to show. Errors nobody
// expects (a file that cannot be written) are thrown as fileio::FileError.
#pragma once

#include <string>
#include <utility>

enum class ResultKind {
    Ok,
    // Files
    Missing,              // no file of that name
    Unreadable,           // there, but it cannot be read (a folder, no permission, a read error)
    NotACatalogue,        // the first bytes are not the catalogue's header
    NotABookmarkFile,     // the first bytes are not the bookmark file's header
    NotANoteFile,         // the first bytes are not the notes file's header
    NotAHighlightFile,    // the first bytes are not the highlights file's header
    NotAReadingPosition,  // the header differs, or the file is too short to hold a position
    NoSuchChapter,        // a reading position names a chapter the book does not have
    NotAPageFile,         // remembered pages: wrong header, cut short, trailing bytes or sizes beyond sense
    NotAListeningPlace,   // where listening stopped: wrong header, cut short, trailing bytes, a negative index
    // Archives
    NotAZip,            // no end-of-central-directory record, or an empty file
    Damaged,            // looks like a ZIP archive, but its directory is inconsistent
    SplitArchive,       // part of an archive split over several files (disks)
    NotOpen,            // no archive is open
    // An archive refused after checking every entry, before anything is written:
    UnsafePath,         // an entry path would leave the base folder
    SymbolicLink,       // an entry is a symbolic link
    TooLarge,           // the entries together declare more than the size limit
    Encrypted,          // an entry is encrypted
    UnsupportedMethod,  // an entry uses a compression method libzip cannot read
    // Failures while unpacking; the entries written before stay on disk:
    SizeExceeded,       // an entry holds more data than its declared size
    CorruptData,        // CRC error, truncated, inconsistent or undecodable data
    WriteFailed,        // a folder or file could not be created or written
    // Books
    NotABook,       // a file that cannot be added to the library; the detail says why
    InvalidNumber,  // a number in a book's document that is no integer (a play order)
    NoPackage,      // the book has no readable package document inside its folder
};

struct Result {
    Result() = default;
    Result(ResultKind kind, std::string subject = {}, std::string detail = {})
        : kind(kind), subject(std::move(subject)), detail(std::move(detail)) {}

    ResultKind kind = ResultKind::Ok;
    std::string subject;  // the file, archive entry or value it concerns
    std::string detail;   // the system's or libzip's words, or the cause, for diagnosis

    explicit operator bool() const { return kind == ResultKind::Ok; }
    // The failure in plain words, for diagnosis and logs: what went wrong,
    // then the subject and the detail when there are any.
    std::string description() const;
};
