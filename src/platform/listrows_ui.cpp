/*
 * Builds report lists of rows that end in a page column, and the modal frame that shows one.
 * createPageList sets up a wxDataViewListCtrl with its columns, its screen-reader name,
 * selectCursorRowOnFocus and actOnEnter. PageListWindow fills itself with such a list and sends
 * Enter and double click to chooseSelectedRow. The last menu item and the close event go to
 * finish. Both end the modal loop that showChoosing starts, and showChoosing reads chosenRow_ once
 * that loop returns.
 */
#include "platform/listrows_ui.h"

#include <algorithm>

#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"

wxDataViewListCtrl* createPageList(wxWindow* parent, const wxString& name, const wxString& textColumn,
                                   int pageColumnWidth, std::function<void()> onEnter,
                                   const std::vector<ListColumn>& between) {
    auto* list = new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxDV_SINGLE | wxDV_ROW_LINES);
    list->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).FaceName(wxS("Verdana")).Bold()));
    list->AppendTextColumn(textColumn, wxDATAVIEW_CELL_INERT, 690);
    // The columns run in this order: the text column, each column of between as given, then
    // Pagina. Code that fills rows must give its values in the same order.
    for (const ListColumn& column : between) list->AppendTextColumn(column.title, wxDATAVIEW_CELL_INERT, column.width);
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
    // Rows out of range are clamped: with 3 rows, row 5 focuses row 2 and row -1 focuses row 0. An
    // empty list only gets the focus.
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
        // Every other key goes on to the list's own handling, so the arrow keys still move among
        // rows.
        event.Skip();
    });
    list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [action](wxDataViewEvent&) { action(); });
}

void selectCursorRowOnFocus(wxDataViewListCtrl* list) {
    list->Bind(wxEVT_SET_FOCUS, [list](wxFocusEvent& event) {
        // Skipped first so the usual focus handling still runs. A row that is already selected is
        // left as it is.
        event.Skip();
        if (list->GetItemCount() == 0 || list->GetSelection().IsOk()) return;
        wxDataViewItem item = list->GetCurrentItem();
        if (!item.IsOk()) item = list->RowToItem(0);
        list->Select(item);
    });
}

int selectedRow(const wxDataViewListCtrl* list) {
    const wxDataViewItem item = list->GetSelection();
    return item.IsOk() ? list->ItemToRow(item) : -1;
}

PageListWindow::PageListWindow(wxWindow* parent, const wxString& caption, const wxString& textColumn,
                               int pageColumnWidth, const std::vector<ListColumn>& between)
    : wxFrame(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
              wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCAPTION | wxCLOSE_BOX) {
    ListView1 = createPageList(this, caption, textColumn, pageColumnWidth, [this] { chooseSelectedRow(); }, between);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ListView1, 1, wxEXPAND);
    SetSizer(sizer);
    // The handler does not skip the event, so the default handling, which would destroy the frame,
    // never runs. The frame stays alive and chosenRow can still be read after the window ends.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { finish(); });
}

void PageListWindow::setCommands(const wxString& menuName, const std::vector<Command>& commands) {
    auto* menu = new wxMenu;
    for (const Command& command : commands) {
        const wxMenuItem* item = menu->Append(wxID_ANY, command.caption);
        // The action is copied into a handler bound on the frame by the menu item's generated id,
        // so the commands vector need not outlive this call.
        Bind(wxEVT_MENU, [action = command.action](wxCommandEvent&) { action(); }, item->GetId());
    }
    const wxMenuItem* back = menu->Append(wxID_ANY, wxS("T&orna al libro\tAlt+F4"));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { finish(); }, back->GetId());
    auto* bar = new wxMenuBar;
    bar->Append(menu, menuName);
    SetMenuBar(bar);
}

bool PageListWindow::showChoosing(ColourScheme colorScheme) {
    setListColor(ListView1, colorScheme);
    // Reset before showing, so a choice left from an earlier showing cannot make this one report a
    // row.
    chosenRow_ = -1;
    Maximize();
    // Queued for the event loop, so the first row is focused only after the frame has been
    // maximized and shown.
    CallAfter([this] { focusRow(ListView1, 0); });
    showModalFrame(this);
    return chosenRow_ >= 0;
}

void PageListWindow::chooseSelectedRow() {
    const int row = selectedRow(ListView1);
    if (row < 0) return;
    chosenRow_ = row;
    endModalFrame(this);
}

void PageListWindow::finish() {
    chosenRow_ = -1;
    endModalFrame(this);
}
