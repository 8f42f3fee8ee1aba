#pragma once

#include <optional>
#include <string>

#include <wx/dialog.h>

#include "platform/colours.h"
#include "search/booksearch.h"
#include "search/searchedbook.h"

class wxButton;
class wxDataViewListCtrl;
class wxTextCtrl;

// Whole-book search window: a text searched in every chapter of the open
// book, its hits listed with a snippet and their page, and the hit chosen.
// Its rows stay from one showing to the next until a new search, "Cancella
// ricerca" or the opening of a book.
class TSearchInBookForm : public wxDialog {
public:
    explicit TSearchInBookForm(wxWindow* parent);

    booksearch::TMySearchList MySearchList;

    wxTextCtrl* Edit1;
    wxButton* Button1;  // "Cerca"
    wxButton* Button2;  // "Cancella ricerca"
    wxButton* Button3;  // "Chiudi"
    wxDataViewListCtrl* ListView1;

    // Shows the window modally over the book searched, its list coloured by
    // the scheme; the hit chosen with Enter on its row, or nothing.
    std::optional<booksearch::TMySearch> chooseHit(booksearch::SearchedBook& book, ColourScheme colorScheme);
    // Removes the rows; the hits stay until the next search.
    void clearSearch();
    void addRecordToList(const std::u16string& strValue, int page);

private:
    // The pages of the book are counted: a search that waited for them runs
    // now.
    void pagesCounted();
    void Search();
    // Searches the book for text, the pages being counted.
    void searchCounted(const std::string& text);
    void chooseSelectedRow();
    // A warning, after which the reader is back in the search field.
    void warnInField(const wxString& text);

    booksearch::SearchedBook* book_ = nullptr;  // while the window is shown
    // The search that waits for the pages to be counted.
    std::optional<std::string> waiting_;
    // How the reading view folds case, asked of it once.
    std::optional<booksearch::CaseFolding> folding_;
};
