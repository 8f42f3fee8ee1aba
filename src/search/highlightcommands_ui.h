// The reader's highlights in the reading window: the commands of its menu
// "Segnalibri" ("Evidenzia", "Apri evidenziazioni", "Evidenziazione
// successiva", "Evidenziazione precedente", "Mostra le evidenziazioni"), the
// highlights of each chapter shown in its text, and the book's file.
//
// The reading window owns one, made with what the commands need of it
// (ReadingWindowLink), and calls:
// - openBook when a book is opened, closeBook when it is closed (every
//   change is written at once: nothing is left to write then);
// - documentComplete whenever a document of the book has completed, before
//   the reader lands in it: the chapter's highlights are found in its text
//   and marked there (they stay marked through the view's reloads: a font,
//   zoom, spacing or colour change keeps them in place);
// - the menu commands.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <wx/string.h>

#include "platform/colours.h"
#include "search/highlights.h"

struct ProgramWindows;
class wxWindow;
namespace viewer {
class HtmlView;
}

// Where a jump to a highlight lands: its chapter, and the element and
// character of its first character (HtmlView::landOnHighlight).
struct HighlightPlace {
    int spIndex = 0;
    int element = -1;
    int character = 0;
    friend bool operator==(const HighlightPlace&, const HighlightPlace&) = default;
};

// What the highlight commands need of the reading window.
struct ReadingWindowLink {
    viewer::HtmlView* view = nullptr;
    // The chapter the reader is in, as a spine index, and whether the
    // document shown is that chapter (not a document outside the spine
    // reached from it).
    std::function<int()> chapter;
    std::function<bool()> chapterShown;
    // The reader landed on a highlight of the document shown, as every
    // landing without a load is (the chapter shown in place of the table
    // of contents, the focus in the document, reading aloud going on from
    // there): with HtmlView::landOnHighlight.
    std::function<void(const HighlightPlace&)> landHere;
    // After a dialog or a message: the focus back where reading goes on.
    std::function<void()> backFromDialog;
    // The reading window's usual jump, which "Torna indietro" comes back
    // from: the book shown, the place left remembered, the chapter loaded
    // (also the one shown, or told that the book has no such chapter), and
    // once loaded, after documentComplete, the reader landed on the place
    // with HtmlView::landOnHighlight.
    std::function<void(const HighlightPlace&)> jumpTo;
    // The page of the whole book that an element of a chapter (its place
    // among the chapter's measured elements) is on, as the pages are counted
    // now; nothing while they are not.
    std::function<std::optional<int>(int spIndex, int measuredElement)> pageOf;
    // The colour scheme the list is coloured by.
    std::function<ColourScheme()> colours;
};

class HighlightCommands {
public:
    HighlightCommands(ProgramWindows& windows, ReadingWindowLink link);

    // The highlights of the book in this folder (no trailing separator),
    // shown in the text or not as "Mostra le evidenziazioni" was left; a
    // file that is none is told, and kept until a highlight is written.
    void openBook(const std::string& epubFolder, bool shown);
    void closeBook();
    // See above. When highlights of the chapter are no longer found in its
    // text they are dropped, and the reader is told how many, once.
    void documentComplete();

    // "Evidenzia": the text selected in the chapter becomes a highlight, its
    // colour and note chosen in a dialog (the colour chosen last offered).
    // Without a selection: "Seleziona prima il testo da evidenziare."
    void Evidenzia1Click();
    // "Apri evidenziazioni": the list; Enter jumps to the highlight chosen.
    void Aprievidenziazioni1Click();
    // "Evidenziazione successiva" and "precedente": from the caret, to the
    // next or the previous highlight of the book, landed on (and so spoken)
    // with its line; the jump to another chapter is the usual one.
    void Evidenziazionesuccessiva1Click();
    void Evidenziazioneprecedente1Click();
    // "Mostra le evidenziazioni", a check item, on at the start: the
    // highlights shown in the text or not, kept all the same.
    void Mostraleevidenziazioni1Click(bool show);
    bool shown() const { return shown_; }

    const highlights::BookHighlights& book() const { return book_; }

private:
    void goToAdjacent(bool forward);
    // The marks of the chapter whose highlights the document shown holds,
    // as shown_ has them.
    void markChapter();
    // A message over the book, the focus back where reading goes on after it.
    void tell(const wxString& text);
    wxWindow* window() const;

    ProgramWindows& windows_;
    ReadingWindowLink link_;
    highlights::BookHighlights book_;
    // The chapter whose highlights were found in the document shown; -1 for
    // none (a document outside the spine, or none shown yet).
    int markedChapter_ = -1;
    bool shown_ = true;
    highlights::Colour lastColour_ = highlights::Colour::Giallo;
};
