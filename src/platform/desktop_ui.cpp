/*
 * Wraps the wxWidgets and GTK calls the program needs from the desktop: folders, toolkit texts,
 * file choosers and the browser, dialog layout and keys, screen-reader labels and roles, and modal
 * frames. layOutFieldDialog is built from labelField, createCancelButton, okCancelRow and
 * closeWithAltF4. showModalFrame and endModalFrame share the modalLoops map, so endModalFrame can
 * only stop a loop that showModalFrame is still running for the same frame.
 */
#include "platform/desktop_ui.h"

#include <map>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "platform/wxtext.h"

std::string documentsFolder() { return toUtf8(wxStandardPaths::Get().GetDocumentsDir()); }

std::string applicationDataFolder() { return toUtf8(wxStandardPaths::Get().GetUserConfigDir()); }

std::string currentFolder() { return toUtf8(wxGetCwd()); }

void useItalianToolkitTexts() {
    // A translations object is installed only when none exists yet; one already set up is kept,
    // and only its language and standard catalogue change.
    if (!wxTranslations::Get()) wxTranslations::Set(new wxTranslations);
    wxTranslations::Get()->SetLanguage(wxLANGUAGE_ITALIAN);
    wxTranslations::Get()->AddStdCatalog();
}

std::function<std::string(wxWindow*)> chooseFileToOpen = [](wxWindow* parent) {
    wxFileDialog dialog(parent);
    return dialog.ShowModal() == wxID_OK ? toUtf8(dialog.GetPath()) : std::string();
};

std::function<std::string(wxWindow*, const wxString&, const std::string&)> chooseFileToSave =
    [](wxWindow* parent, const wxString& title, const std::string& suggestedName) {
        // The dialog opens in the documents folder with the suggested name filled in; the empty
        // wildcard leaves the toolkit's default filter.
        wxFileDialog dialog(parent, title, wxFromUtf8(documentsFolder()), wxFromUtf8(suggestedName), wxString(),
                            wxFD_SAVE);
        return dialog.ShowModal() == wxID_OK ? toUtf8(dialog.GetPath()) : std::string();
    };

std::function<bool(const std::string&)> openInBrowser = [](const std::string& url) {
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
};

void labelField(wxWindow* label, wxWindow* field) {
    GtkWidget* labelWidget = label->GetHandle();
    GtkWidget* fieldWidget = field->GetHandle();
    // The label is tied to the field only when both have native widgets and the label's widget is
    // a GtkLabel. The setting below is on the default GtkSettings, so it holds for every entry in
    // the program, and it changes on every call even when nothing is linked.
    if (labelWidget && fieldWidget && GTK_IS_LABEL(labelWidget))
        gtk_label_set_mnemonic_widget(GTK_LABEL(labelWidget), fieldWidget);
    // A field that selects its text as it takes the focus is spoken as that
    // selection alone ("100 selezionato"): the selection comes between the
    // two focus notifications GTK sends, and the screen reader drops the
    // label with the first of them.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
}

void closeWithAltF4(wxDialog* dialog) {
    // The accelerator turns Alt+F4 into a menu event carrying wxID_CANCEL, which the handler bound
    // below ends the dialog with. Setting the table replaces any accelerators the dialog had.
    wxAcceleratorEntry close(wxACCEL_ALT, WXK_F4, wxID_CANCEL);
    dialog->SetAcceleratorTable(wxAcceleratorTable(1, &close));
    dialog->Bind(wxEVT_MENU, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_CANCEL); }, wxID_CANCEL);
}

wxSizer* okCancelRow(wxButton* ok, wxButton* cancel) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(cancel);
    return buttons;
}

FieldDialog layOutFieldDialog(wxDialog* dialog, const wxString& label, int fieldWidth, const wxString& okLabel) {
    auto* caption = new wxStaticText(dialog, wxID_ANY, label);
    // OK carries wxID_OK, so a click ends the dialog with wxID_OK through the toolkit's own
    // handling. Being the default button, it is also the one Enter presses.
    FieldDialog parts{new wxTextCtrl(dialog, wxID_ANY, wxString(), wxDefaultPosition, wxSize(fieldWidth, -1)),
                      new wxButton(dialog, wxID_OK, okLabel), createCancelButton(dialog)};
    labelField(caption, parts.field);
    parts.ok->SetDefault();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(caption, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(parts.field, 0, wxEXPAND | wxALL, 10);
    column->Add(okCancelRow(parts.ok, parts.cancel), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    dialog->SetSizerAndFit(column);

    closeWithAltF4(dialog);
    // Skip lets the toolkit's own show handling run as well. Focus and selection are set on every
    // opening and not on hiding, so text put in the field beforehand is selected.
    dialog->Bind(wxEVT_SHOW, [field = parts.field](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        field->SetFocus();
        field->SelectAll();
    });
    return parts;
}

void closeWithEsc(wxDialog* dialog, int result) {
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog, result](wxKeyEvent& event) {
        // Esc pressed together with any modifier, and every other key, is passed on with Skip.
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            dialog->EndModal(result);
            return;
        }
        event.Skip();
    });
}

void readFromStart(wxTextCtrl* text) {
    text->SetInsertionPoint(0);
    text->ShowPosition(0);
    text->SetFocus();
}

void nameForScreenReader(wxWindow* control, const wxString& name) {
    // The widget that takes the focus, inside a scrolled window for a text
    // area, a list or a tree; a window itself.
    auto* view = dynamic_cast<wxDataViewCtrl*>(control);
    GtkWidget* widget = view                   ? view->GtkGetTreeView()
                        : control->IsTopLevel() ? control->GetHandle()
                                                : control->GetConnectWidget();
    if (widget)
        if (AtkObject* accessible = gtk_widget_get_accessible(widget))
            atk_object_set_name(accessible, name.utf8_str());
}

void announceAsDialog(wxWindow* dialog) {
    if (GtkWidget* widget = dialog->GetHandle())
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_role(accessible, ATK_ROLE_DIALOG);
}

wxButton* createCancelButton(wxWindow* dialog) {
    // Not the stock identifier, which would bring the stock label; the
    // dialog's Esc and its hidden Alt+F4 item still close it as cancelled.
    auto* button = new wxButton(dialog, wxID_ANY, wxS("Annulla"));
    // SetEscapeId makes Esc press this button, and both Esc and a click end the dialog with
    // wxID_CANCEL. A parent that is not a wxDialog gets a plain labelled button with neither
    // behaviour.
    if (auto* owner = dynamic_cast<wxDialog*>(dialog)) {
        owner->SetEscapeId(button->GetId());
        button->Bind(wxEVT_BUTTON, [owner](wxCommandEvent&) { owner->EndModal(wxID_CANCEL); });
    }
    return button;
}

namespace {
// Maps each frame shown modally to the event loop that showModalFrame runs for it on its own
// stack; the entry exists only while that loop runs.
std::map<wxFrame*, wxGUIEventLoop*> modalLoops;
}

void showModalFrame(wxFrame* frame) {
    // The disabler turns off every other top-level window until this function returns; its
    // destructor turns them back on.
    wxWindowDisabler disabler(frame);
    wxGUIEventLoop loop;
    modalLoops[frame] = &loop;
    frame->Show();
    frame->Raise();
    // Blocks here, dispatching events, until endModalFrame calls Exit on this loop. The entry is
    // erased before the loop object goes out of scope.
    loop.Run();
    modalLoops.erase(frame);
}

void endModalFrame(wxFrame* frame) {
    frame->Hide();
    const auto it = modalLoops.find(frame);
    if (it != modalLoops.end()) it->second->Exit();
}
