#include "platform/listrows_ui.h"

#include <algorithm>

#include <wx/dataview.h>

#include "platform/desktop_ui.h"

wxDataViewListCtrl* createPageList(wxWindow* parent, const wxString& name, int pageColumnWidth,
                                   std::function<void()> onEnter) {
    auto* list = new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxDV_SINGLE | wxDV_ROW_LINES);
    list->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).FaceName(wxS("Verdana")).Bold()));
    list->AppendTextColumn(wxS("Titolo"), wxDATAVIEW_CELL_INERT, 690);
    list->AppendTextColumn(wxS("Pagina"), wxDATAVIEW_CELL_INERT, pageColumnWidth);
    nameForScreenReader(list, name);
    selectCursorRowOnFocus(list);
    actOnEnter(list, std::move(onEnter));
    return list;
}

void focusRow(wxDataViewListCtrl* list, int row) {
    list->SetFocus();
    const int rows = list->GetItemCount();
    if (rows == 0) return;
    const wxDataViewItem item = list->RowToItem(std::clamp(row, 0, rows - 1));
    list->Select(item);
    list->SetCurrentItem(item);
    list->EnsureVisible(item);
}

void actOnEnter(wxDataViewListCtrl* list, std::function<void()> action) {
    list->Bind(wxEVT_KEY_DOWN, [action](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            action();
            return;
        }
        event.Skip();
    });
    list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [action](wxDataViewEvent&) { action(); });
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
