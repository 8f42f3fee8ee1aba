// Adding a book to the library, from the open-file dialog or the command line.
#include <wx/dataview.h>

#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "shell/addbook.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"

void TMainForm::addEpubFromDialog() {
    const std::string file = chooseFileToOpen(this);
    if (!file.empty()) addepubtolib(file);
}

// epubFolder is updated whenever a folder was computed, even if extraction later failed.
void TMainForm::addepubtolib(const std::string& fname) {
    const UnpackedBook book = unpackBook(ZipMaster1, fname, windows_->settings.FolderProgData);
    if (!book.bookFolder.empty()) epubFolder = book.bookFolder;
    if (!book.result) {
        reportFailure(book.result, this);
        return;
    }
    // The new record goes to the end of the list. listFromTop then re-sorts by read date, which
    // moves it to the top because it was read now. Only after that is the catalogue written.
    addLibRecord(text::utf8ToUtf16(book.title), text::utf8ToUtf16(book.author), text::utf8ToUtf16(book.bookFolder));
    listFromTop();
    saveLibraryFile(libRecordList, libraryFilePath());
}

void TMainForm::addLibRecord(const std::u16string& title, const std::u16string& author, const std::u16string& folder) {
    auto record = std::make_unique<TlibRecord>();
    record->Title = title;
    record->Author = author;
    record->Folder = folder;
    // A new book shows "Nuovo" in the list instead of a date. Its ReadDate of now still decides
    // its place in the sort.
    record->Newbook = true;
    record->ReadDate = nowAsReadDate();
    libRecordList.Add(std::move(record));
}
