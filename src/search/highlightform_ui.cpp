/*
 * Runs the modal list of a book's highlights. ShowModal borrows the book and the page labels for
 * the time the window is up and fills one row per highlight. Modifica and Elimina change the book
 * in place and keep each row at the same index as its highlight in the list.
 */
#include "search/highlightform_ui.h"

#include <wx/dataview.h>

#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/highlighteditform_ui.h"
#include "shell/catalogue.h"
#include "shell/program_ui.h"

ThighlightForm::ThighlightForm(wxWindow* parent, ProgramWindows& windows)
    : PageListWindow(parent, wxS("Evidenziazioni"), wxS("Testo"), 100,
                     {{wxS("Colore"), 100}, {wxS("Nota"), 300}}),
      windows_(windows) {
    setCommands(wxS("&Evidenziazioni"), {{wxS("&Vai a ..."), [this] { chooseSelectedRow(); }},
                                         {wxS("&Modifica\tF2"), [this] { Modifica1Click(); }},
                                         {wxS("&Elimina\tDel"), [this] { Elimina1Click(); }}});
}

bool ThighlightForm::ShowModal(ColourScheme colorScheme, highlights::BookHighlights& book,
                               std::vector<std::string> pages) {
    // The pointer to the caller's book lives only for this modal run and is reset to null
    // afterwards.
    book_ = &book;
    pages_ = std::move(pages);
    refreshHighlightList();
    const bool chosen = showChoosing(colorScheme);
    selectHighlight = chosenRow();
    book_ = nullptr;
    return chosen;
}

void ThighlightForm::refreshHighlightList() {
    ListView1->DeleteAllItems();
    const highlights::THighlightList& list = book_->list();
    for (int i = 0; i < list.Count(); ++i) {
        const highlights::THighlight& h = list.Get(i);
        wxVector<wxVariant> row;
        row.push_back(wxVariant(wxFromUtf16(highlights::rowText(h.text))));
        row.push_back(wxVariant(wxFromUtf8(std::string(highlights::colourName(h.colour)))));
        row.push_back(wxVariant(wxFromUtf16(highlights::rowText(h.note))));
        // Page labels match rows by index; a label list shorter than the highlights leaves the
        // later rows' page column empty.
        row.push_back(wxVariant(static_cast<size_t>(i) < pages_.size() ? wxFromUtf8(pages_[static_cast<size_t>(i)])
                                                                        : wxString()));
        ListView1->AppendItem(row);
    }
}

void ThighlightForm::Modifica1Click() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    ThighlightEditForm& form = *windows_.highlightEditForm;
    const highlights::THighlight& h = book_->list().Get(row);
    // The dialog starts from the highlight's own colour and note; Annulla changes nothing.
    if (form.edit(wxS("Modifica evidenziazione"), h.colour, wxFromUtf16(h.note))) {
        // Its place, and so its row, stay. A file that cannot be written is
        // told; the change holds until the book is closed.
        try {
            book_->change(row, form.colour(), form.note(), nowAsReadDate());
        } catch (...) {
            reportExceptionInFlight();
        }
        // The colour and note columns are refreshed from the list after the try, so they show the
        // change whether or not the write succeeded.
        const highlights::THighlight& changed = book_->list().Get(row);
        ListView1->SetTextValue(wxFromUtf8(std::string(highlights::colourName(changed.colour))),
                                static_cast<unsigned>(row), 1);
        ListView1->SetTextValue(wxFromUtf16(highlights::rowText(changed.note)), static_cast<unsigned>(row), 2);
    }
    focusRow(ListView1, row);
}

void ThighlightForm::Elimina1Click() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    if (showMessage(wxS("Vuoi cancellare l'evidenziazione?"), wxS("Attenzione"), MsgIcon::Question,
                    MsgButtons::OkCancel, this) == MsgResult::Ok) {
        try {
            book_->remove(row);
        } catch (...) {
            reportExceptionInFlight();
        }
        // The page label goes with its highlight, so later rows keep their own labels: removing
        // row 2 of five moves labels 3 and 4 to rows 2 and 3.
        if (static_cast<size_t>(row) < pages_.size()) pages_.erase(pages_.begin() + row);
        ListView1->DeleteItem(static_cast<unsigned>(row));
    }
    // The row that took its place, or the one before the end.
    focusRow(ListView1, row);
}
