/*
 * Turns a Result into the plain English line used for diagnosis and logs: the fixed phrase that
 * what() gives for the kind, then the subject and the detail.
 */
#include "platform/result.h"

namespace {

// Each ResultKind has its own phrase. The return after the switch covers a value outside the
// enumerators, such as one cast from an integer.
const char* what(ResultKind kind) {
    switch (kind) {
    case ResultKind::Ok: return "no failure";
    case ResultKind::Missing: return "no such file";
    case ResultKind::Unreadable: return "the file cannot be read";
    case ResultKind::NotACatalogue: return "not a library catalogue";
    case ResultKind::NotABookmarkFile: return "not a bookmark file";
    case ResultKind::NotANoteFile: return "not a notes file";
    case ResultKind::NotAHighlightFile: return "not a highlights file";
    case ResultKind::NotAReadingPosition: return "not a reading position file";
    case ResultKind::NoSuchChapter: return "the reading position names a chapter the book does not have";
    case ResultKind::NotAPageFile: return "not a file of remembered pages";
    case ResultKind::NotAListeningPlace: return "not a file of the place where listening stopped";
    case ResultKind::NotAZip: return "not a ZIP archive";
    case ResultKind::Damaged: return "damaged ZIP archive";
    case ResultKind::SplitArchive: return "part of a split ZIP archive";
    case ResultKind::NotOpen: return "no archive is open";
    case ResultKind::UnsafePath: return "an entry would leave the folder";
    case ResultKind::SymbolicLink: return "an entry is a symbolic link";
    case ResultKind::TooLarge: return "the archive is too large";
    case ResultKind::Encrypted: return "an entry is encrypted";
    case ResultKind::UnsupportedMethod: return "an entry uses an unsupported compression method";
    case ResultKind::SizeExceeded: return "an entry holds more data than it declares";
    case ResultKind::CorruptData: return "corrupt data";
    case ResultKind::WriteFailed: return "cannot write";
    case ResultKind::NotABook: return "not a book that can be added";
    case ResultKind::InvalidNumber: return "not a valid integer";
    case ResultKind::NoPackage: return "no package document inside the book";
    }
    return "unknown failure";
}

}  // namespace

// Subject and detail are added only when they are not empty. For example, kind Missing with
// subject notes.dat and no detail gives "no such file: notes.dat", and a detail would follow in
// parentheses.
std::string Result::description() const {
    std::string text = what(kind);
    if (!subject.empty()) text += ": " + subject;
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}
