// What the desktop offers the program: its special folders, Italian texts of
// the toolkit, labels, names and dialogs a screen reader speaks, and modal frames.
#pragma once

#include <functional>
#include <string>

class wxButton;
class wxDialog;
class wxFrame;
class wxSizer;
class wxString;
class wxTextCtrl;
class wxWindow;

// The user's documents folder (My Documents on Windows).
std::string documentsFolder();
// The user's application settings folder (Application Data on Windows).
std::string applicationDataFolder();
std::string currentFolder();

// Loads the toolkit's Italian catalogue whatever the system locale, so its
// own buttons and dialogs speak Italian.
void useItalianToolkitTexts();

// Asks for a file to open, every file type offered; empty when cancelled.
// Tests replace it, since the file chooser cannot be answered from a test.
extern std::function<std::string(wxWindow* parent)> chooseFileToOpen;

// Asks, under this title, for the name of a file to write, in the documents
// folder, this name suggested; empty when cancelled. Tests replace it, as
// chooseFileToOpen.
extern std::function<std::string(wxWindow* parent, const wxString& title, const std::string& suggestedName)>
    chooseFileToSave;

// Opens a web address (http, https, ftp, mailto) with the desktop's own
// browser or mail program; false when none could be started. Tests replace
// it, since no browser may start from a test.
extern std::function<bool(const std::string& url)> openInBrowser;

// Makes label the accessible label of field, which a screen reader then
// speaks when the field gets the focus. Fields no longer select their text
// as they take the focus (see why in the code).
void labelField(wxWindow* label, wxWindow* field);

// The hidden menu of small dialogs: Alt+F4 closes the dialog as cancelled.
void closeWithAltF4(wxDialog* dialog);

// The row of a dialog's OK and "Annulla" buttons, at its right.
wxSizer* okCancelRow(wxButton* ok, wxButton* cancel);

// A dialog that asks for one text: its label tied to the field for the
// screen reader, the OK button (Enter) and "Annulla" (Esc, Alt+F4), laid
// out; the text the field holds is selected whenever the dialog opens, so
// that typing replaces it.
struct FieldDialog {
    wxTextCtrl* field;
    wxButton* ok;
    wxButton* cancel;
};
FieldDialog layOutFieldDialog(wxDialog* dialog, const wxString& label, int fieldWidth, const wxString& okLabel);

// Windows that only show text: Esc closes the window with this result,
// whichever of its controls has the focus (the window sees keys first).
void closeWithEsc(wxDialog* dialog, int result);
// The text shown from its start, the caret there, the focus in it.
void readFromStart(wxTextCtrl* text);

// The name a screen reader speaks for a control that has no label beside it.
void nameForScreenReader(wxWindow* control, const wxString& name);

// Makes the screen reader announce the window as a dialog, with its title,
// when it opens; a wxDialog on GTK is announced as a plain frame.
void announceAsDialog(wxWindow* dialog);

// A button that closes a dialog as cancelled, labelled "Annulla" whatever
// the system's language: the toolkit's stock Cancel button keeps the
// system's own label (seen: "Cancel"), which the screen reader speaks.
wxButton* createCancelButton(wxWindow* dialog);

// Shows a frame (which, unlike a dialog, can have a menu bar) modally: every
// other window is disabled until endModalFrame is called for it.
void showModalFrame(wxFrame* frame);
void endModalFrame(wxFrame* frame);
