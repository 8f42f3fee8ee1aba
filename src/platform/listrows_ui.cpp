#include "platform/listrows_ui.h"

#include <algorithm>

#include <wx/dataview.h>

void focusRow(wxDataViewListCtrl* list, int row) {
    list->SetFocus();
    const int rows = list->GetItemCount();
    if (rows == 0) return;
    const wxDataViewItem item = list->RowToItem(std::clamp(row, 0, rows - 1));
    list->Select(item);
    list->SetCurrentItem(item);
    list->EnsureVisible(item);
}

void selectCursorRowOnFocus(wxDataViewListCtrl* list) {
    list->Bind(wxEVT_SET_FOCUS, [list](wxFocusEvent& event) {
        event.Skip();
        if (list->GetItemCount() == 0 || list->GetSelection().IsOk()) return;
        wxDataViewItem item = list->GetCurrentItem();
        if (!item.IsOk()) item = list->RowToItem(0);
        list->Select(item);
    });
}
