/*
 * Notes window that keeps the open book's notes in book order and lists each with its text and a
 * page supplied by the caller. The user can go to, edit or delete a note. loadnotefile reads the
 * book's file and drops the pages, and ShowModal takes the pages for one showing and leaves the
 * chosen row in selectNote. The notes in noteList, the list rows and pages_ share indices, so each
 * edit or deletion changes all three at the same index, then writes the file through store.
 */
#include "search/noteform_ui.h"

#include <wx/dataview.h>

#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/notetextform_ui.h"
#include "shell/catalogue.h"
#include "shell/program_ui.h"

namespace {

// A note's text on one row: its lines one after the other.
wxString rowText(const std::u16string& text) {
    wxString row = wxFromUtf16(text);
    // "\r\n" is replaced before "\n". Otherwise "a\r\nb" would become "a\r b" and keep the
    // carriage return.
    row.Replace(wxS("\r\n"), wxS(" "));
    row.Replace(wxS("\n"), wxS(" "));
    return row;
}

}  // namespace

TnoteForm::TnoteForm(wxWindow* parent, ProgramWindows& windows)
    : PageListWindow(parent, wxS("Note"), wxS("Testo"), 100), windows_(windows) {
    // "Vai a ..." ends the window with the selected row, as choosing a row in the list does.
    setCommands(wxS("&Note"), {{wxS("&Vai a ..."), [this] { chooseSelectedRow(); }},
                               {wxS("&Modifica\tF2"), [this] { Modifica1Click(); }},
                               {wxS("&Elimina\tDel"), [this] { Elimina1Click(); }}});
}

void TnoteForm::loadnotefile(const std::string& fd) {
    notefile = fd;
    const Result read = notes::readNoteFile(notefile, noteList);
    // No file, or one that cannot be read, is a book without notes yet.
    const bool none = read.kind == ResultKind::Missing || read.kind == ResultKind::Unreadable;
    // Other failures, such as a file that is not a notes file, are reported. In every case
    // readNoteFile has already left the list empty.
    if (!read && !none) reportFailure(read);
    notes::sortInBookOrder(noteList);
    // Pages of an earlier book no longer match these notes, so the page column stays empty until
    // ShowModal supplies new ones.
    pages_.clear();
    refreshNoteList();
}

void TnoteForm::addNote(notes::TNote note) {
    noteList.Add(std::move(note));
    // The sort is stable, so a new note at the same place as older ones goes after them.
    notes::sortInBookOrder(noteList);
    store();
}

void TnoteForm::store() {
    notes::writeNoteFile(noteList, notefile);
}

void TnoteForm::refreshNoteList() {
    ListView1->DeleteAllItems();
    for (int i = 0; i < noteList.Count(); ++i) {
        wxVector<wxVariant> row;
        row.push_back(wxVariant(rowText(noteList.Get(i).text)));
        // pages_ may be shorter than the list, and then the page cell stays empty.
        row.push_back(wxVariant(static_cast<size_t>(i) < pages_.size() ? wxFromUtf8(pages_[static_cast<size_t>(i)])
                                                                        : wxString()));
        ListView1->AppendItem(row);
    }
}

bool TnoteForm::ShowModal(ColourScheme colorScheme, std::vector<std::string> pages) {
    pages_ = std::move(pages);
    refreshNoteList();
    const bool chosen = showChoosing(colorScheme);
    selectNote = chosenRow();
    return chosen;
}

void TnoteForm::Modifica1Click() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    TnoteTextForm& form = *windows_.noteTextForm;
    // The note changes only when the edit ends with OK, and the text it opens with is the note's
    // current text.
    if (form.edit(wxS("Modifica nota"), wxFromUtf16(noteList.Get(row).text))) {
        notes::TNote& note = noteList.Get(row);
        note.text = toUtf16(form.Memo1->GetValue());
        // A changed note takes the time of the change.
        note.time = nowAsReadDate();
        // Its place, and so its row, stay.
        ListView1->SetTextValue(rowText(note.text), static_cast<unsigned>(row), 0);
        store();
    }
    focusRow(ListView1, row);
}

void TnoteForm::Elimina1Click() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    // A note holds the reader's own words: one key must not lose them.
    if (showMessage(wxS("Vuoi cancellare la nota?"), wxS("Attenzione"), MsgIcon::Question, MsgButtons::OkCancel,
                    this) == MsgResult::Ok) {
        // The note, its page if one is known, and its row are removed at the same index, which
        // keeps the three aligned.
        noteList.items().erase(noteList.items().begin() + row);
        if (static_cast<size_t>(row) < pages_.size()) pages_.erase(pages_.begin() + row);
        ListView1->DeleteItem(static_cast<unsigned>(row));
        store();
    }
    // The row that took its place, or the one before the end.
    focusRow(ListView1, row);
}
