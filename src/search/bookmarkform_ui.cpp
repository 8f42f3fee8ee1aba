#include "search/bookmarkform_ui.h"

#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/listrows_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/modifytextform_ui.h"
#include "shell/program_ui.h"

namespace {

enum MenuId {
    ID_Vaia1 = wxID_HIGHEST + 1,
    ID_Modifica1,
    ID_Elimina1,
    ID_Eliminatutti1,
    ID_Tornaallibro1,
};

}  // namespace

TbookmarkForm::TbookmarkForm(wxWindow* parent, ProgramWindows& windows)
    : wxFrame(parent, wxID_ANY, wxS("Segnalibri"), wxDefaultPosition, wxDefaultSize,
              wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCAPTION | wxCLOSE_BOX),
      windows_(windows) {
    auto* menu = new wxMenu;
    menu->Append(ID_Vaia1, wxS("&Vai a ..."));
    menu->Append(ID_Modifica1, wxS("&Modifica\tF2"));
    menu->Append(ID_Elimina1, wxS("&Elimina\tDel"));
    menu->Append(ID_Eliminatutti1, wxS("Elimina &tutti"));
    menu->Append(ID_Tornaallibro1, wxS("T&orna al libro\tAlt+F4"));
    auto* bar = new wxMenuBar;
    bar->Append(menu, wxS("&Segnalibri"));
    SetMenuBar(bar);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Vaia1Click(); }, ID_Vaia1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Modifica1Click(); }, ID_Modifica1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Elimina1Click(); }, ID_Elimina1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Eliminatutti1Click(); }, ID_Eliminatutti1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { finish(false); }, ID_Tornaallibro1);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { finish(false); });

    ListView1 = createPageList(this, wxS("Segnalibri"), 100, [this] { Vaia1Click(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ListView1, 1, wxEXPAND);
    SetSizer(sizer);
}

void TbookmarkForm::loadbookmarkfile(const std::string& fd) {
    bkmfile = fd;
    const Result read = bookmarks::readBookmarkFile(bkmfile, bkmRecordList);
    // No file, or one that cannot be read, is a book without bookmarks yet.
    const bool none = read.kind == ResultKind::Missing || read.kind == ResultKind::Unreadable;
    if (!read && !none) reportFailure(read);
    // A file that is no bookmark file stays as it is until there are
    // bookmarks to keep.
    stored_ = none ? std::nullopt : std::optional(bookmarks::encodeBookmarks(bkmRecordList));
    refreshBookmarkList();
}

void TbookmarkForm::freebookmark() {
    const std::string bytes = bookmarks::encodeBookmarks(bkmRecordList);
    if (stored_ ? *stored_ == bytes : bkmRecordList.Empty()) return;
    bookmarks::writeBookmarkFile(bkmRecordList, bkmfile);
    stored_ = bytes;
}

void TbookmarkForm::eraseBookmarks() {
    clearBookmarks();
    bookmarks::writeBookmarkFile(bkmRecordList, bkmfile);
    stored_ = bookmarks::encodeBookmarks(bkmRecordList);
}

void TbookmarkForm::addRecord(const std::u16string& tit, int spidx, int off, int pg) {
    bkmRecordList.Add({spidx, off, pg, tit});
    refreshBookmarkList();
}

void TbookmarkForm::refreshBookmarkList() {
    ListView1->DeleteAllItems();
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
    setListColor(ListView1, colorScheme);
    chosen_ = false;
    selectBookmark = -1;
    Maximize();
    CallAfter([this] { focusRow(ListView1, 0); });
    showModalFrame(this);
    return chosen_;
}

void TbookmarkForm::finish(bool chosen) {
    chosen_ = chosen;
    endModalFrame(this);
}

int TbookmarkForm::selectedRow() const {
    const wxDataViewItem item = ListView1->GetSelection();
    return item.IsOk() ? ListView1->ItemToRow(item) : -1;
}

void TbookmarkForm::Vaia1Click() {
    const int row = selectedRow();
    if (row < 0) return;
    selectBookmark = row;
    finish(true);
}

void TbookmarkForm::Modifica1Click() {
    const int row = selectedRow();
    if (row < 0) return;
    TModifyTextForm& modifyText = *windows_.ModifyTextForm;
    modifyText.Edit1->ChangeValue(wxFromUtf16(bkmRecordList.Get(row).title));
    if (modifyText.ShowModal() == wxID_OK) {
        bookmarks::TbkmRecord& record = bkmRecordList.Get(row);
        record.title = toUtf16(modifyText.Edit1->GetValue());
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
    const int row = selectedRow();
    if (row < 0) return;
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
    ListView1->SetFocus();
}
