/*
 * Builds the "Aspetto del testo" dialog and keeps a working copy of the reader's settings in step
 * with its fields. ShowModal copies the settings in, and showSettings puts them into the fields.
 * After that, any choice or check box runs FieldChange, which reads every field back into
 * settings_, renames the colour items through showColours, recolours the lists and passes the
 * settings to the apply callback, so the book behind the dialog shows each change. OK goes through
 * Button1Click, which checks a pair of one's own colours and writes the appearance to the settings
 * file before closing. A cancel after a change puts the opening settings back and applies them
 * once more.
 */
#include "viewer/appearanceform_ui.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/fileio.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "viewer/readerstyle_ui.h"

namespace {

// The schemes in the order of "Colori", the pair of one's own after them.
constexpr std::array kSchemes{std::pair{ColourScheme::White, "Bianco"}, std::pair{ColourScheme::Black, "Nero"},
                              std::pair{ColourScheme::Sepia, "Seppia"}};
// The own-colours item's index is the number of schemes: with three schemes it is 3, the fourth
// item of "Colori".
constexpr int kOwnColoursItem = static_cast<int>(kSchemes.size());

// A choice's item: what it shows, and the contrast it gives when the
// colours are its own.
wxString withContrast(std::string_view name, std::uint32_t text, std::uint32_t background) {
    // The item reads as the name, then ", contrasto ", then the ratio as contrastRatioText writes
    // it, so the ratios also decide how wide the choice is.
    return wxFromUtf8(std::string(name) + ", contrasto " + contrastRatioText(contrastRatio(text, background)));
}

void fill(wxChoice* choice, AppearanceField field) {
    // Items are appended in the order appearanceChoices gives them, so an item's index is its
    // place in that list; itemOf and valueOf rely on this.
    for (const AppearanceChoice& c : appearanceChoices(field)) choice->Append(wxFromUtf8(c.label));
}

int itemOf(AppearanceField field, int value) {
    const auto choices = appearanceChoices(field);
    const auto found = std::find_if(choices.begin(), choices.end(), [&](const auto& c) { return c.value == value; });
    // A value that is not among the field's choices falls back to item 0, so the choice always has
    // a selection; the next FieldChange then stores the first choice's value in its place.
    return found == choices.end() ? 0 : static_cast<int>(found - choices.begin());
}

int valueOf(AppearanceField field, const wxChoice* choice) {
    const auto choices = appearanceChoices(field);
    const int item = choice->GetSelection();
    // No selection (-1) or an index past the list gives the first choice's value; front() needs
    // the field's list to have at least one choice.
    return item >= 0 && item < static_cast<int>(choices.size()) ? choices[static_cast<size_t>(item)].value
                                                                : choices.front().value;
}

int colourItem(std::uint32_t rgb) {
    const auto colours = namedColours();
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].rgb == rgb) return static_cast<int>(i);
    // A colour that is not among the named colours shows as the first named colour, and
    // FieldChange stores that colour once any field changes.
    return 0;
}

std::uint32_t colourOf(const wxChoice* choice) {
    const auto colours = namedColours();
    const int item = choice->GetSelection();
    return item >= 0 && item < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(item)].rgb
                                                                : colours.front().rgb;
}

// A choice labelled for the screen reader, in a row of the grid.
wxChoice* labelledChoice(wxWindow* parent, wxFlexGridSizer* grid, const char* label) {
    auto* caption = new wxStaticText(parent, wxID_ANY, wxFromUtf8(label));
    auto* choice = new wxChoice(parent, wxID_ANY);
    labelField(caption, choice);
    grid->Add(caption, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(choice, 1, wxEXPAND);
    return choice;
}

}  // namespace

TappearanceForm::TappearanceForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Aspetto del testo"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // Created in the keyboard order, but for the contrast's text.
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    // Column 1 grows, so the choices take all the width the captions leave.
    grid->AddGrowableCol(1);
    Choice1 = labelledChoice(this, grid, "Carattere");
    Choice2 = labelledChoice(this, grid, "Interlinea");
    Choice3 = labelledChoice(this, grid, "Spaziatura parole");
    Choice4 = labelledChoice(this, grid, "Spaziatura lettere");
    CheckBox1 = new wxCheckBox(this, wxID_ANY, wxS("Giustificato"));
    // The check box has no caption, so a spacer fills column 0 and keeps the box under the
    // choices.
    grid->AddSpacer(0);
    grid->Add(CheckBox1);
    Choice5 = labelledChoice(this, grid, "Margini");
    Choice6 = labelledChoice(this, grid, "Larghezza massima della riga");
    Choice7 = labelledChoice(this, grid, "Colori");
    Choice8 = labelledChoice(this, grid, "Colore del testo");
    Choice9 = labelledChoice(this, grid, "Colore dello sfondo");
    CheckBox2 = new wxCheckBox(this, wxID_ANY, wxS("Segui il contrasto elevato del sistema"));
    Button1 = new wxButton(this, wxID_OK, wxS("OK"));
    Button2 = createCancelButton(this);
    // SetDefault makes Enter press OK.
    Button1->SetDefault();
    // Made last, though shown under the colours: the toolkit makes a text
    // the label of the control that follows it, and the screen reader then
    // spoke the contrast for the name of the check box.
    Label1 = new wxStaticText(this, wxID_ANY, wxString());
    // The spacers put the contrast text and the high-contrast box in column 1, under the colour
    // choices, even though they were created after the buttons.
    grid->AddSpacer(0);
    grid->Add(Label1);
    grid->AddSpacer(0);
    grid->Add(CheckBox2);

    fill(Choice1, AppearanceField::Typeface);
    fill(Choice2, AppearanceField::LineHeight);
    fill(Choice3, AppearanceField::WordSpacing);
    fill(Choice4, AppearanceField::LetterSpacing);
    fill(Choice5, AppearanceField::Margins);
    fill(Choice6, AppearanceField::LineLength);
    // Named again with their contrast by showColours.
    for (size_t i = 0; i <= kSchemes.size(); ++i) Choice7->Append(wxString());
    // Both lists follow namedColours' order, so colourItem and colourOf index either one with the
    // same number.
    for (const NamedColour& c : namedColours()) {
        Choice8->Append(wxFromUtf8(std::string(c.name)));
        Choice9->Append(wxFromUtf8(std::string(c.name)));
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 10);
    column->Add(okCancelRow(Button1, Button2), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(column);

    closeWithAltF4(this);
    // Every field runs the same handler, which rereads all of them, so no handler needs to know
    // which field changed.
    for (wxChoice* choice : {Choice1, Choice2, Choice3, Choice4, Choice5, Choice6, Choice7, Choice8, Choice9})
        choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FieldChange(); });
    for (wxCheckBox* box : {CheckBox1, CheckBox2})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { FieldChange(); });
    // The handler does not pass the click on, so OK closes the dialog only through Button1Click's
    // EndModal, after the colours are checked and the file is written.
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Button1Click(); });
}

std::optional<ReaderSettings> TappearanceForm::ShowModal(const ReaderSettings& settings, Apply apply) {
    settings_ = settings;
    // The callback is held only while the dialog runs, and it is cleared before ShowModal returns.
    apply_ = std::move(apply);
    showSettings();
    // The longest item decides the width, which the colours' names with
    // their contrast change.
    Fit();
    // Beside the book rather than over the start of its lines, which show
    // each change.
    if (wxWindow* parent = GetParent()) {
        const wxRect book = parent->GetScreenRect();
        // The right edges are aligned with x = max(left, right − width). For a book from 100 to
        // 900 and a dialog 300 wide, x = max(100, 600) = 600; a dialog wider than the book starts
        // at the book's left edge.
        SetPosition(wxPoint(std::max(book.GetLeft(), book.GetRight() - GetSize().x), book.GetTop()));
    }
    Choice1->SetFocus();
    const bool confirmed = wxDialog::ShowModal() == wxID_OK;
    // Only when a field has changed the copy: the book and the lists go back to the opening
    // settings, with one call to apply so the reading window shows them again.
    if (!confirmed && settings_ != settings) {
        settings_ = settings;
        useListColours(settings_.appearance);
        if (apply_) apply_(settings_);
    }
    apply_ = nullptr;
    if (!confirmed) return std::nullopt;
    return settings_;
}

void TappearanceForm::showSettings() {
    const TextAppearance& a = settings_.appearance;
    Choice1->SetSelection(itemOf(AppearanceField::Typeface, static_cast<int>(a.typeface)));
    Choice2->SetSelection(itemOf(AppearanceField::LineHeight, a.lineHeight));
    Choice3->SetSelection(itemOf(AppearanceField::WordSpacing, a.wordSpacing));
    Choice4->SetSelection(itemOf(AppearanceField::LetterSpacing, a.letterSpacing));
    CheckBox1->SetValue(a.justified);
    Choice5->SetSelection(itemOf(AppearanceField::Margins, a.margins));
    Choice6->SetSelection(itemOf(AppearanceField::LineLength, a.lineLength));
    // Own colours select the last item; otherwise the scheme's number is its index, matching where
    // showColours writes each scheme's name.
    Choice7->SetSelection(a.ownColours ? kOwnColoursItem : schemeNumber(settings_.color));
    Choice8->SetSelection(colourItem(a.colours.text));
    Choice9->SetSelection(colourItem(a.colours.background));
    CheckBox2->SetValue(a.followHighContrast);
    showColours();
}

void TappearanceForm::showColours() {
    const TextAppearance& a = settings_.appearance;
    for (const auto& [scheme, name] : kSchemes) {
        const SchemeColours c = schemeColours(scheme);
        // Each scheme's item is found by its number rather than by its place in kSchemes, so the
        // names land where showSettings and FieldChange expect them.
        Choice7->SetString(static_cast<unsigned>(schemeNumber(scheme)), withContrast(name, c.text, c.background));
    }
    Choice7->SetString(kOwnColoursItem, withContrast("Colori personalizzati", a.colours.text, a.colours.background));
    // Each colour named with the contrast it would give beside the other
    // one: the screen reader speaks it as the reader goes through them.
    const auto colours = namedColours();
    for (size_t i = 0; i < colours.size(); ++i) {
        // Text item i gives colour i's contrast on the current background; background item i gives
        // the current text's contrast on colour i.
        Choice8->SetString(static_cast<unsigned>(i), withContrast(colours[i].name, colours[i].rgb, a.colours.background));
        Choice9->SetString(static_cast<unsigned>(i), withContrast(colours[i].name, a.colours.text, colours[i].rgb));
    }
    Choice8->Enable(a.ownColours);
    // Even while they are disabled, the pair's choices keep the pair, and FieldChange still stores
    // it.
    Choice9->Enable(a.ownColours);
    const std::optional<ColourPair> desktop = readerStyleFor(settings_).highContrast;
    // The label gives the contrast of the colours the book shows: pageColours takes the scheme,
    // the pair when own colours are chosen, and the desktop pair that readerStyleFor gives, if
    // any, which the label then names.
    const SchemeColours shown = pageColours(settings_.color, a.ownColours ? std::optional(a.colours) : std::nullopt,
                                            desktop);
    std::string text = "Contrasto " + contrastRatioText(contrastRatio(shown.text, shown.background));
    if (desktop) text = "Colori del contrasto elevato del sistema: " + text;
    Label1->SetLabel(wxFromUtf8(text));
}

void TappearanceForm::FieldChange() {
    TextAppearance& a = settings_.appearance;
    a.typeface = static_cast<Typeface>(valueOf(AppearanceField::Typeface, Choice1));
    a.lineHeight = valueOf(AppearanceField::LineHeight, Choice2);
    a.wordSpacing = valueOf(AppearanceField::WordSpacing, Choice3);
    a.letterSpacing = valueOf(AppearanceField::LetterSpacing, Choice4);
    a.justified = CheckBox1->GetValue();
    a.margins = valueOf(AppearanceField::Margins, Choice5);
    a.lineLength = valueOf(AppearanceField::LineLength, Choice6);
    const int colours = Choice7->GetSelection();
    a.ownColours = colours == kOwnColoursItem;
    // With no selection or with the own item chosen, settings_.color stays as it was, so the last
    // scheme chosen remains.
    if (colours >= 0 && colours < kOwnColoursItem) settings_.color = schemeFromNumber(colours);
    // The pair is read even while a scheme is chosen, so the last pair chosen is kept for when own
    // colours come back.
    a.colours = {colourOf(Choice8), colourOf(Choice9)};
    a.followHighContrast = CheckBox2->GetValue();
    showColours();
    useListColours(a);
    // settings_ is complete before apply runs, so the book always receives all the fields
    // together.
    if (apply_) apply_(settings_);
}

void TappearanceForm::Button1Click() {
    const TextAppearance& a = settings_.appearance;
    // Only a pair of one's own is checked; a scheme's colours are taken as they are.
    if (a.ownColours) {
        const double ratio = contrastRatio(a.colours.text, a.colours.background);
        // Identical colours are refused outright before the ratio is asked about, and the focus
        // goes back to the text colour.
        if (a.colours.text == a.colours.background) {
            showMessage(wxS("Il testo e lo sfondo hanno lo stesso colore: il testo non si vedrebbe. "
                            "Scegli un altro colore."),
                        wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
            Choice8->SetFocus();
            return;
        }
        // A ratio under kMinimumContrast asks first; any answer but Yes keeps the dialog open on
        // the text colour.
        if (ratio < kMinimumContrast &&
            showMessage(wxFromUtf8("Il contrasto tra testo e sfondo \xC3\xA8 di " + contrastRatioText(ratio) +
                                   ", meno di 4,5 a 1: il testo potrebbe essere difficile da leggere. "
                                   "Vuoi usare comunque questi colori?"),
                        wxS("Attenzione"), MsgIcon::Question, MsgButtons::YesNo, this) != MsgResult::Yes) {
            Choice8->SetFocus();
            return;
        }
    }
    try {
        // Made at start-up; made again if it has gone since, as start-up does.
        const std::string documents = documentsFolder();
        std::error_code ignored;
        // The error code is dropped, so an existing folder, or a failure to make one, does not
        // stop the attempt to write.
        std::filesystem::create_directory(fileio::toPath(settingsFolder(documents)), ignored);
        IniFile ini(settingsFilePath(documents));
        writeAppearance(ini, settings_.color, a);
    } catch (const fileio::FileError& e) {
        // Nothing is lost: the dialog stays, to try again or to cancel.
        showUnexpectedError(e.what());
        return;
    }
    // EndModal comes only after the write, so OK gives back settings that are already saved.
    EndModal(wxID_OK);
}
