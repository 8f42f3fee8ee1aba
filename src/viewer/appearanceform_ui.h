// "Aspetto del testo": the typeface, spacing, margins, line length and
// colours of the book's text, chosen for every book, each change shown in
// the book behind the dialog at once.
#pragma once

#include <functional>
#include <optional>

#include <wx/dialog.h>

#include "shell/settings.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;

class TappearanceForm : public wxDialog {
public:
    explicit TappearanceForm(wxWindow* parent);

    // Called with the settings as the dialog holds them after each change of
    // a field, and with those it opened with when it is cancelled after a
    // change; the lists' colours already follow them (useListColours). The
    // reading window lays them over the book (readerStyleFor) and colours
    // its tree.
    using Apply = std::function<void(const ReaderSettings&)>;

    // Runs the dialog for these settings (it changes their scheme and
    // appearance). OK saves the scheme and the appearance in the settings
    // file, once a pair of one's own under 4.5 to 1 is confirmed, and gives
    // the settings chosen; Esc, "Annulla" and Alt+F4 put back what was there
    // and give nothing.
    std::optional<ReaderSettings> ShowModal(const ReaderSettings& settings, Apply apply);

    wxChoice* Choice1;     // "Carattere"
    wxChoice* Choice2;     // "Interlinea"
    wxChoice* Choice3;     // "Spaziatura parole"
    wxChoice* Choice4;     // "Spaziatura lettere"
    wxCheckBox* CheckBox1;  // "Giustificato"
    wxChoice* Choice5;     // "Margini"
    wxChoice* Choice6;     // "Larghezza massima della riga"
    wxChoice* Choice7;     // "Colori": the three schemes, then the pair of one's own
    wxChoice* Choice8;     // "Colore del testo"
    wxChoice* Choice9;     // "Colore dello sfondo"
    wxStaticText* Label1;  // the contrast of the colours shown
    wxCheckBox* CheckBox2;  // "Segui il contrasto elevato del sistema"
    wxButton* Button1;     // "OK"
    wxButton* Button2;     // "Annulla"

private:
    void FieldChange();
    void Button1Click();
    // The fields as the settings give them.
    void showSettings();
    // The colour choices named with their contrast, the pair's choices
    // usable only while the pair is chosen, the contrast of what is shown.
    void showColours();

    ReaderSettings settings_;
    Apply apply_;
};
