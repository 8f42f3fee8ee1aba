#include "viewer/findtextform_ui.h"

#include "platform/desktop_ui.h"

TFindText1::TFindText1(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    const FieldDialog parts = layOutFieldDialog(this, wxS("Inserisci testo da cercare"), 320, wxS("Trova"));
    Edit1 = parts.field;
    Button1 = parts.ok;
    Button2 = parts.cancel;
    // Without a caption the screen reader would announce a nameless dialog.
    nameForScreenReader(this, wxS("Trova nel capitolo"));
}
