/*
 * Bookmark title dialog, built wholly by layOutFieldDialog, whose field and Ok and cancel buttons
 * are kept as the public members.
 */
#include "search/modifytextform_ui.h"

#include "platform/desktop_ui.h"

TModifyTextForm::TModifyTextForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Modifica segnalibro"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // The title to change, ready to be typed over.
    const FieldDialog parts = layOutFieldDialog(this, wxS("Inserisci testo da modificare:"), 420, wxS("Ok"));
    Edit1 = parts.field;
    Button1 = parts.ok;
    Button2 = parts.cancel;
}
