// Rows of report lists as a screen-reader user meets them: the row the
// screen reader speaks is always the one selected, which Enter acts on.
#pragma once

#include <functional>

class wxDataViewListCtrl;

// Gives the list the focus on this row (the last one when fewer), selected.
void focusRow(wxDataViewListCtrl* list, int row);

// Enter on a row, or a double click, runs action; the list does not act on
// the key as well.
void actOnEnter(wxDataViewListCtrl* list, std::function<void()> action);

// Whenever the list takes the focus without a selected row, selects the row
// that has the cursor, or the first: GTK gives its cursor to a row without
// selecting it, and the screen reader speaks that row as the current one.
void selectCursorRowOnFocus(wxDataViewListCtrl* list);
