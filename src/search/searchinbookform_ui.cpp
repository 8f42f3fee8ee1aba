/*
 * Whole-book search window: the text typed is looked for in every chapter through
 * booksearch::searchBook, and each hit is listed with its title and page. Choosing a row ends the
 * window with that hit. chooseHit lends the book only for the modal run, so book_ is null
 * otherwise. Search checks the text, and searchCounted either runs at once or, while pages are
 * counted, keeps the text in waiting_ until whenCounted calls back. When the pages cannot be
 * counted it warns. MySearchList and the rows share indices, which chooseHit relies on.
 */
#include "search/searchinbookform_ui.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/listrows_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"

TSearchInBookForm::TSearchInBookForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Ricerca in tutto il libro"), wxDefaultPosition, wxSize(900, 600),
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER) {
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 57));
    // wxTE_PROCESS_ENTER makes Enter raise wxEVT_TEXT_ENTER, which runs the search.
    Edit1 = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(121, -1), wxTE_PROCESS_ENTER);
    // No label stands beside it: the screen reader is told what it is for.
    nameForScreenReader(Edit1, wxS("Testo da cercare"));
    Button1 = new wxButton(panel, wxID_ANY, wxS("Cerca"));
    Button2 = new wxButton(panel, wxID_ANY, wxS("Cancella ricerca"));
    Button3 = new wxButton(panel, wxID_ANY, wxS("Chiudi"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* control : {static_cast<wxWindow*>(Edit1), static_cast<wxWindow*>(Button1),
                              static_cast<wxWindow*>(Button2), static_cast<wxWindow*>(Button3)})
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    panel->SetSizer(row);

    // Activating a row ends the window with that hit.
    ListView1 = createPageList(this, wxS("Risultati della ricerca"), wxS("Titolo"), 150, [this] { chooseSelectedRow(); });

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel, 0, wxEXPAND);
    column->Add(ListView1, 1, wxEXPAND);
    SetSizer(column);

    Edit1->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Search(); });
    Button2->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clearSearch(); });
    Button3->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    // Esc acts as Chiudi and ends the window with wxID_CANCEL.
    SetEscapeId(Button3->GetId());
    closeWithAltF4(this);
    // Each showing starts in the field, its text selected for a new one.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        Edit1->SetFocus();
        Edit1->SelectAll();
    });
}

std::optional<booksearch::TMySearch> TSearchInBookForm::chooseHit(booksearch::SearchedBook& book,
                                                                 ColourScheme colorScheme) {
    setListColor(ListView1, colorScheme);
    Maximize();
    // book_ is set only during ShowModal. searchCounted does nothing while it is null, so a
    // callback that arrives late cannot reach a book no longer lent.
    book_ = &book;
    const int result = ShowModal();
    book_ = nullptr;
    // A search still waiting for the pages is given up with the window.
    waiting_.reset();
    const wxDataViewItem item = ListView1->GetSelection();
    // With nothing selected, row is -1.
    const int row = item.IsOk() ? ListView1->ItemToRow(item) : -1;
    // Cancel, no selection, or a row beyond the hits give nothing. For example, with 3 hits, row 3
    // returns nullopt.
    if (result != wxID_OK || row < 0 || row >= MySearchList.Count()) return std::nullopt;
    return MySearchList.Get(row);
}

void TSearchInBookForm::clearSearch() {
    // Dropping waiting_ cancels a search waiting for the pages: a later whenCounted callback then
    // finds nothing to do.
    waiting_.reset();
    if (ListView1->GetItemCount() > 0) ListView1->DeleteAllItems();
}

void TSearchInBookForm::addRecordToList(const std::u16string& strValue, int page) {
    wxVector<wxVariant> row;
    row.push_back(wxVariant(wxFromUtf16(strValue)));
    row.push_back(wxVariant(wxString::Format(wxS("Pagina %d"), page)));
    ListView1->AppendItem(row);
}

void TSearchInBookForm::Search() {
    // A new search replaces the hits of the one before, and one that was
    // waiting for the pages.
    MySearchList.Clear();
    // The hits are cleared with the rows, which keeps them in step.
    clearSearch();
    const std::string text = toUtf8(Edit1->GetValue());
    // Only an empty field is refused; spaces count as text.
    if (text.empty()) {
        warnInField(wxS("Scrivi il testo da cercare."));
        return;
    }
    searchCounted(text);
}

void TSearchInBookForm::warnInField(const wxString& text) {
    showMessage(text, wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    Edit1->SetFocus();
}

void TSearchInBookForm::pagesCounted() {
    // The callback may come after the window has closed or after the waiting search was cleared,
    // and then there is nothing to run.
    if (!waiting_ || !IsShown()) return;
    // The text is taken out and waiting_ cleared before searching, so searchCounted can wait again
    // if the pages are being counted once more.
    const std::string text = std::move(*waiting_);
    waiting_.reset();
    searchCounted(text);
}

void TSearchInBookForm::searchCounted(const std::string& text) {
    if (!book_) return;
    // The page of every hit comes from the counting: a search goes through
    // every chapter once all of them are counted, never through a part.
    const booksearch::SearchedBook::Pages pages = book_->pageState();
    if (pages == booksearch::SearchedBook::Pages::Uncountable) {
        warnInField(wxS("Non \u00E8 stato possibile contare le pagine del libro: la ricerca non pu\u00F2 essere fatta."));
        return;
    }
    if (pages == booksearch::SearchedBook::Pages::Counting) {
        // The text is stored before the callback is registered, so pagesCounted finds it whenever
        // the callback runs.
        waiting_ = text;
        // whenCounted replaces any earlier request, so only the latest search waits.
        book_->whenCounted([this] { pagesCounted(); });
        showMessage(wxS("Le pagine del libro sono ancora in conteggio: la ricerca sar\u00E0 fatta appena saranno "
                        "contate."),
                    wxS("Attenzione"), MsgIcon::Information, MsgButtons::Ok, this);
        // Unless the pages were counted, and the hits listed, meanwhile.
        if (waiting_) Edit1->SetFocus();
        return;
    }
    // The case-folding table is asked for only while folding_ holds none. Once a table is
    // received, it is kept for later searches.
    if (!folding_) {
        const auto table = book_->caseFolding();
        if (!table) {
            warnInField(wxS("Non \u00E8 stato possibile cercare nel libro."));
            return;
        }
        folding_.emplace(*table);
    }
    booksearch::BookHits found = booksearch::searchBook(book_->chapters(), text, *folding_, book_->pageHeight());
    // The hits are stored even when there are none, so row i of the list always maps to hit i.
    MySearchList = std::move(found.hits);
    if (found.rows.empty()) {
        // Silence would sound like a search that did not run.
        warnInField(wxS("Nessuna corrispondenza trovata"));
        return;
    }
    // Freeze and Thaw let the list take all rows at once instead of redrawing after each one.
    ListView1->Freeze();
    for (const booksearch::ResultRow& row : found.rows) addRecordToList(row.title, row.page);
    ListView1->Thaw();
    // The first hit gets the focus, ready to be chosen.
    focusRow(ListView1, 0);
}

void TSearchInBookForm::chooseSelectedRow() {
    // EndModal applies only to a modal run, and activation with no row selected does nothing.
    if (IsModal() && ListView1->GetSelection().IsOk()) EndModal(wxID_OK);
}
