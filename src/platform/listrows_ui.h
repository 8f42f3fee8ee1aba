// Rows of report lists as a screen-reader user meets them: the row the
// screen reader speaks is always the one selected, which Enter acts on.
#pragma once

#include <functional>
#include <vector>

#include <wx/frame.h>

#include <wx/string.h>

#include "platform/colours.h"

class wxDataViewListCtrl;
class wxWindow;

// A column of a list between its text and its page.
struct ListColumn {
    wxString title;
    int width;
};

// The list of a window of texts and their pages (the bookmarks, the hits
// of a search, the notes, the highlights): bold Verdana, the columns
// textColumn ("Titolo", "Testo"), those of `between` and "Pagina", the name
// the screen reader speaks, the row with the cursor selected when it takes
// the focus, and Enter or a double click on a row running onEnter.
wxDataViewListCtrl* createPageList(wxWindow* parent, const wxString& name, const wxString& textColumn,
                                   int pageColumnWidth, std::function<void()> onEnter,
                                   const std::vector<ListColumn>& between = {});

// Gives the list the focus on this row (the last one when fewer), selected.
void focusRow(wxDataViewListCtrl* list, int row);

// Enter on a row, or a double click, runs action; the list does not act on
// the key as well.
void actOnEnter(wxDataViewListCtrl* list, std::function<void()> action);

// Whenever the list takes the focus without a selected row, selects the row
// that has the cursor, or the first: GTK gives its cursor to a row without
// selecting it, and the screen reader speaks that row as the current one.
void selectCursorRowOnFocus(wxDataViewListCtrl* list);

// The row selected in the list; -1 without one.
int selectedRow(const wxDataViewListCtrl* list);

// A window of texts and their pages shown modally over the reading window
// (the bookmarks, the notes): a frame, for its menu bar, maximized, its list
// filling it, the first row focused as it opens. It ends with the row
// chosen (Enter, or a command that calls finish(true)) or with none
// ("Torna al libro", Alt+F4, the close button).
class PageListWindow : public wxFrame {
public:
    // The row chosen, when the window ended with one.
    int chosenRow() const { return chosenRow_; }

    wxDataViewListCtrl* ListView1;

protected:
    PageListWindow(wxWindow* parent, const wxString& caption, const wxString& textColumn, int pageColumnWidth,
                   const std::vector<ListColumn>& between = {});

    struct Command {
        wxString caption;  // with its mnemonic and shortcut: "&Modifica\tF2"
        std::function<void()> action;
    };
    // The window's one menu: the commands in order, then "Torna al libro".
    void setCommands(const wxString& menuName, const std::vector<Command>& commands);
    // Shows the window modally, the list coloured by the scheme; true when a
    // row was chosen.
    bool showChoosing(ColourScheme colorScheme);
    // Ends the window with the selected row chosen; nothing without one.
    void chooseSelectedRow();
    void finish();

private:
    int chosenRow_ = -1;
};
