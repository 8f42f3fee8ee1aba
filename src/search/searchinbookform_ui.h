#pragma once

#include <optional>
#include <string>

#include <wx/dialog.h>

#include "platform/colours.h"
#include "search/booksearch.h"

struct ProgramWindows;
class wxButton;
class wxDataViewListCtrl;
class wxTextCtrl;

// Whole-book search window: a text searched in every chapter of the open
// book, its hits listed with a snippet and their page, and the hit chosen.
// Its rows stay from one showing to the next until a new search, "Cancella
// ricerca" or the opening of a book.
class TSearchInBookForm : public wxDialog {
public:
    TSearchInBookForm(wxWindow* parent, ProgramWindows& windows);

    int pageSize = 0;  // the page height, set by the reading window before each showing
    booksearch::TMySearchList MySearchList;

    wxTextCtrl* Edit1;
    wxButton* Button1;  // "Cerca"
    wxButton* Button2;  // "Cancella ricerca"
    wxButton* Button3;  // "Chiudi"
    wxDataViewListCtrl* ListView1;

    // Shows the window modally, its list coloured by the scheme; the hit
    // chosen with Enter on its row, or nothing.
    std::optional<booksearch::TMySearch> chooseHit(ColourScheme colorScheme);
    // Removes the rows; the hits stay until the next search.
    void clearSearch();
    void addRecordToList(const std::u16string& strValue, int page);
    // The reading window has counted the pages of the book: a search that
    // waited for them runs now.
    void pagesCounted();

private:
    void Search();
    // Searches the book for text, the pages being counted.
    void searchCounted(const std::string& text);
    void chooseSelectedRow();
    // A warning, after which the reader is back in the search field.
    void warnInField(const wxString& text);

    ProgramWindows& windows_;
    // The search that waits for the pages to be counted.
    std::optional<std::string> waiting_;
    // How the reading view folds case, asked of it once.
    std::optional<booksearch::CaseFolding> folding_;
};
