/*
 * Turns failures and error texts into the Italian messages the user is shown. For each expected
 * failure kind, it chooses one of the three forms that FailureMessage offers.
 */
#include "platform/errortext.h"

#include "platform/fileio.h"

namespace {

// The file's name without its folder, in double quotes.
std::string quotedFileName(const std::string& path) {
    return "\"" + fileio::fromPath(fileio::toPath(path).filename()) + "\"";
}

}  // namespace

std::string errorMessageText(std::string what) {
    // The last byte is compared as unsigned. "Fine" or "12" gets a full stop, while "Fine!" and
    // "Fine." get none, since "!" sorts before ".". The last byte of a UTF-8 accented letter also
    // sorts after "." and gets one. Empty text stays empty.
    if (!what.empty() && static_cast<unsigned char>(what.back()) > '.') what += '.';
    return what;
}

std::string unforeseenErrorText(const std::string& detail) {
    return detail.empty() ? "Errore imprevisto" : "Errore imprevisto: " + detail;
}

FailureMessage failureMessage(const Result& failure) {
    using Form = FailureMessage::Form;
    // Wrong-file messages show only the quoted file name. Missing and Unreadable show the whole
    // subject as it is.
    switch (failure.kind) {
    case ResultKind::NotACatalogue:
        return {Form::WrongFile, quotedFileName(failure.subject) + " non \xC3\xA8 un file libreria!"};
    case ResultKind::NotABookmarkFile:
        return {Form::WrongFile, quotedFileName(failure.subject) + " non \xC3\xA8 un file segnalibri!"};
    case ResultKind::NotANoteFile:
        return {Form::WrongFile, quotedFileName(failure.subject) + " non \xC3\xA8 un file di note!"};
    case ResultKind::NotAHighlightFile:
        return {Form::WrongFile, quotedFileName(failure.subject) + " non \xC3\xA8 un file di evidenziazioni!"};
    case ResultKind::NotABook:
        return {Form::Refusal, "File non valido"};
    case ResultKind::Missing:
    case ResultKind::Unreadable:
        // The system's reason, when there is one, after our own words.
        return {Form::Unexpected, "Impossibile aprire il file \"" + failure.subject + "\"" +
                                      (failure.detail.empty() ? "" : ": " + failure.detail)};
    case ResultKind::InvalidNumber:
        return {Form::Unexpected, "'" + failure.subject + "' non \xC3\xA8 un numero intero valido"};
    case ResultKind::NoPackage:
        return {Form::Unexpected, "Il libro non ha un documento di pacchetto leggibile"};
    default:
        // No window reports the others; should one, it says what it is.
        return {Form::Unexpected, unforeseenErrorText(failure.description())};
    }
}
