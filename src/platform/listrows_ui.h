// Rows of report lists as a screen-reader user meets them: the row the
// screen reader speaks is always the one selected, which Enter acts on.
#pragma once

#include <functional>

class wxDataViewListCtrl;
class wxString;
class wxWindow;

// The list of a window of titles and their pages (the bookmarks, the hits
// of a search): bold Verdana, the columns "Titolo" and "Pagina", the name
// the screen reader speaks, the row with the cursor selected when it takes
// the focus, and Enter or a double click on a row running onEnter.
wxDataViewListCtrl* createPageList(wxWindow* parent, const wxString& name, int pageColumnWidth,
                                   std::function<void()> onEnter);

// Gives the list the focus on this row (the last one when fewer), selected.
void focusRow(wxDataViewListCtrl* list, int row);

// Enter on a row, or a double click, runs action; the list does not act on
// the key as well.
void actOnEnter(wxDataViewListCtrl* list, std::function<void()> action);

// Whenever the list takes the focus without a selected row, selects the row
// that has the cursor, or the first: GTK gives its cursor to a row without
// selecting it, and the screen reader speaks that row as the current one.
void selectCursorRowOnFocus(wxDataViewListCtrl* list);
