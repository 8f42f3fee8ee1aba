/*
 * Handles "Esporta annotazioni" for the selected library row. It reads that book's annotations and
 * reports every damaged annotation file while still exporting the rest. It then asks for a
 * destination, asks before replacing either existing output file, and writes both files. A file
 * error during writing becomes a warning, and focus returns to the book's row.
 */
#include "shell/exportannotations_ui.h"

#include <filesystem>

#include <wx/dataview.h>

#include "platform/desktop_ui.h"
#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/listrows_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/annotationexport.h"
#include "shell/mainform_ui.h"

namespace {

// An error while checking counts as "does not exist", so no replace question is asked.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(fileio::toPath(path), ec);
}

// Only the final name, in quotes, appears in the messages, not the full path.
wxString fileName(const std::string& path) {
    return wxS("\"") + wxFromUtf8(fileio::fromPath(fileio::toPath(path).filename())) + wxS("\"");
}

void exportSelectedBook(TMainForm& library, int row) {
    // row must be a valid index. Row i of the list shows record i, so the list row is used
    // directly as the record index.
    const TlibRecord& record = library.libRecordList.Get(static_cast<size_t>(row));
    const annotationexport::BookAnnotations book = annotationexport::readAnnotations(
        text::utf16ToUtf8(record.Folder), text::utf16ToUtf8(record.Title), text::utf16ToUtf8(record.Author));
    // A damaged file is told; what the others hold is exported all the same.
    for (const Result& wrong : book.wrongFiles) reportFailure(wrong, &library);
    if (book.annotations.empty()) {
        showMessage(wxS("Questo libro non ha segnalibri, note n\u00E9 evidenziazioni da esportare."), wxS("Attenzione"),
                    MsgIcon::Information, MsgButtons::Ok, &library);
        return;
    }
    const std::string chosen = chooseFileToSave(&library, wxS("Esporta annotazioni"),
                                                annotationexport::suggestedName(text::utf16ToUtf8(record.Title)));
    if (chosen.empty()) return;
    // One chosen name yields two paths, the web page and the text file, and both are written
    // together.
    const annotationexport::Files files = annotationexport::exportFiles(chosen);
    const wxString names = fileName(files.html) + wxS(" e ") + fileName(files.text);
    // A single existing file is enough to ask. Any answer other than Yes cancels the whole export.
    if ((exists(files.html) || exists(files.text)) &&
        showMessage(wxS("Sostituire i file esistenti ") + names + wxS("?"), wxS("Attenzione"), MsgIcon::Question,
                    MsgButtons::YesNo, &library) != MsgResult::Yes)
        return;
    try {
        annotationexport::writeExport(book, files);
    } catch (const fileio::FileError& e) {
        showMessage(wxS("Le annotazioni non sono state esportate. ") + wxFromUtf8(errorMessageText(e.what())),
                    wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, &library);
        return;
    }
    showMessage(wxS("Annotazioni esportate in ") + names + wxS("."), wxS("Informazione"), MsgIcon::Information,
                MsgButtons::Ok, &library);
}

}  // namespace

void exportAnnotations(TMainForm& library) {
    // An empty library does nothing, without a message.
    if (library.libRecordList.Empty()) return;
    const int row = library.selectedRow();
    if (row < 0) {
        showMessage(wxS("Nessun libro selezionato"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, &library);
        return;
    }
    exportSelectedBook(library, row);
    // Back on the book, where the reader was.
    focusRow(library.ListView1, row);
}
