/*
 * Keeps the open book's bookmarks in a list window. The list is read from the book's file, sorted
 * by page, shown as rows of title and page, and changed through the window's menu. It is written
 * back only when its encoded bytes differ from stored_, the bytes last read or written, so
 * loadbookmarkfile must run for a book before freebookmark. eraseBookmarks writes at once, while
 * renaming, deleting and deleting all change only the list until freebookmark runs.
 */
#include "search/bookmarkform_ui.h"

#include <wx/dataview.h>

#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/modifytextform_ui.h"
#include "shell/program_ui.h"

TbookmarkForm::TbookmarkForm(wxWindow* parent, ProgramWindows& windows)
    : PageListWindow(parent, wxS("Segnalibri"), wxS("Titolo"), 100), windows_(windows) {
    setCommands(wxS("&Segnalibri"), {{wxS("&Vai a ..."), [this] { chooseSelectedRow(); }},
                                     {wxS("&Modifica\tF2"), [this] { Modifica1Click(); }},
                                     {wxS("&Elimina\tDel"), [this] { Elimina1Click(); }},
                                     {wxS("Elimina &tutti"), [this] { Eliminatutti1Click(); }}});
}

void TbookmarkForm::loadbookmarkfile(const std::string& fd) {
    bkmfile = fd;
    const Result read = bookmarks::readBookmarkFile(bkmfile, bkmRecordList);
    // No file, or one that cannot be read, is a book without bookmarks yet.
    const bool none = read.kind == ResultKind::Missing || read.kind == ResultKind::Unreadable;
    // Any other failure, such as a file without the bookmark header, is shown to the user, and the
    // list stays empty because readBookmarkFile emptied it first.
    if (!read && !none) reportFailure(read);
    // A file that is no bookmark file stays as it is until there are
    // bookmarks to keep.
    stored_ = none ? std::nullopt : std::optional(bookmarks::encodeBookmarks(bkmRecordList));
    refreshBookmarkList();
}

void TbookmarkForm::freebookmark() {
    const std::string bytes = bookmarks::encodeBookmarks(bkmRecordList);
    // Without stored_, only a non-empty list is written, so a book with no file and no bookmarks
    // added still has no file. With stored_, any change to a record's title, place or order makes
    // the bytes differ and leads to a write.
    if (stored_ ? *stored_ == bytes : bkmRecordList.Empty()) return;
    bookmarks::writeBookmarkFile(bkmRecordList, bkmfile);
    // Updated only after a write that did not throw, so a failed write is tried again on the next
    // call.
    stored_ = bytes;
}

void TbookmarkForm::eraseBookmarks() {
    clearBookmarks();
    bookmarks::writeBookmarkFile(bkmRecordList, bkmfile);
    // stored_ now matches the empty file, so a later freebookmark writes nothing while the list
    // stays empty.
    stored_ = bookmarks::encodeBookmarks(bkmRecordList);
}

void TbookmarkForm::addRecord(const std::u16string& tit, int spidx, int off, int pg) {
    bkmRecordList.Add({spidx, off, pg, tit});
    refreshBookmarkList();
}

void TbookmarkForm::refreshBookmarkList() {
    ListView1->DeleteAllItems();
    // Sorting here keeps row i showing record i, which the edit, delete and choose commands rely
    // on. The stable sort keeps bookmarks of one page in the order they were added.
    bookmarks::sortByPage(bkmRecordList);
    for (const bookmarks::TbkmRecord& r : bkmRecordList) {
        wxVector<wxVariant> row;
        row.push_back(wxVariant(wxFromUtf16(r.title)));
        row.push_back(wxVariant(wxString::Format(wxS("%d"), r.page)));
        ListView1->AppendItem(row);
    }
}

void TbookmarkForm::clearBookmarks() {
    bkmRecordList.Clear();
    ListView1->DeleteAllItems();
}

bool TbookmarkForm::ShowModal(ColourScheme colorScheme) {
    const bool chosen = showChoosing(colorScheme);
    // An index into bkmRecordList, because the rows follow the sorted list's order.
    selectBookmark = chosenRow();
    return chosen;
}

void TbookmarkForm::Modifica1Click() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    TModifyTextForm& modifyText = *windows_.ModifyTextForm;
    modifyText.Edit1->ChangeValue(wxFromUtf16(bkmRecordList.Get(row).title));
    if (modifyText.ShowModal() == wxID_OK) {
        bookmarks::TbkmRecord& record = bkmRecordList.Get(row);
        record.title = toUtf16(modifyText.Edit1->GetValue());
        // A copy is needed because the sort moves records, and the reference would then point at a
        // different one.
        const bookmarks::TbkmRecord renamed = record;
        refreshBookmarkList();
        // The renamed bookmark, wherever the order put it.
        for (int i = 0; i < bkmRecordList.Count(); ++i)
            if (bkmRecordList.Get(i) == renamed) {
                focusRow(ListView1, i);
                return;
            }
    }
    focusRow(ListView1, row);
}

void TbookmarkForm::Elimina1Click() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    // The record and its row are removed at the same index, so list and rows stay aligned without
    // a rebuild or a new sort.
    bkmRecordList.items().erase(bkmRecordList.items().begin() + row);
    ListView1->DeleteItem(static_cast<unsigned>(row));
    // The row that took its place, or the one before the end.
    focusRow(ListView1, row);
}

void TbookmarkForm::Eliminatutti1Click() {
    if (bkmRecordList.Empty()) return;
    if (showMessage(wxS("Vuoi cancellare tutti i segnalibri?"), wxS("Attenzione"), MsgIcon::Question,
                    MsgButtons::OkCancel, this) == MsgResult::Ok)
        clearBookmarks();
    // Focus goes back to the list whether or not the user confirmed.
    ListView1->SetFocus();
}
