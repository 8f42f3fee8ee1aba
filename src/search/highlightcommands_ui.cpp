/*
 * Carries out the highlight commands of the reading window. It opens and closes a book's highlight
 * file, marks the shown chapter's highlights in the view, makes a highlight from the selection,
 * lists all highlights, and moves to the next or previous one. markedChapter_ names the chapter
 * whose highlights have been matched against its current text; documentComplete resets and sets it
 * after each load, and markChapter paints only when it is set. Every command first checks that a
 * highlight file is open, and the commands that read the view also check that it is not busy.
 */
#include "search/highlightcommands_ui.h"

#include <climits>

#include <wx/toplevel.h>

#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/highlighteditform_ui.h"
#include "search/highlightform_ui.h"
#include "shell/catalogue.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"

HighlightCommands::HighlightCommands(ProgramWindows& windows, ReadingWindowLink link)
    : windows_(windows), link_(std::move(link)) {}

wxWindow* HighlightCommands::window() const { return wxGetTopLevelParent(link_.view); }

void HighlightCommands::openBook(const std::string& epubFolder, bool shown) {
    // Reset because no chapter of the new book has been matched yet.
    markedChapter_ = -1;
    shown_ = shown;
    const Result read = book_.open(highlights::highlightFilePath(epubFolder));
    if (!read) reportFailure(read, window());
}

void HighlightCommands::closeBook() {
    book_.close();
    markedChapter_ = -1;
}

void HighlightCommands::documentComplete() {
    markedChapter_ = -1;
    if (book_.path().empty() || !link_.chapterShown()) return;
    const int spine = link_.chapter();
    // A chapter with no highlights counts as marked without reading its text, so a first highlight
    // made there skips findInChapter.
    if (!book_.hasChapter(spine)) {
        markedChapter_ = spine;
        return;
    }
    const std::optional<highlights::PageText> page = link_.view->pageText();
    // Without page text, markedChapter_ stays -1, so nothing is painted, and Evidenzia1Click will
    // match the chapter before adding a highlight.
    if (!page) return;
    markedChapter_ = spine;
    const highlights::BookHighlights::Found found = book_.findInChapter(spine, *page);
    // A book folder that refuses the file keeps the reader reading: what
    // was found holds until the book is closed.
    try {
        if (found.changed) book_.write();
    } catch (...) {
        reportExceptionInFlight();
    }
    markChapter();
    if (found.lost > 0) {
        // Told before the reader lands, which follows.
        link_.view->leaveForDialog();
        showMessage(wxFromUtf8(highlights::lostHighlightsText(found.lost)), wxS("Attenzione"), MsgIcon::Information,
                    MsgButtons::Ok, window());
    }
}

void HighlightCommands::markChapter() {
    if (markedChapter_ < 0) return;
    // When highlights are hidden, an empty list is sent, which clears the chapter's marks.
    link_.view->showHighlights(shown_ ? book_.marksOf(markedChapter_) : std::vector<highlights::Mark>());
}

void HighlightCommands::tell(const wxString& text) {
    link_.view->leaveForDialog();
    showMessage(text, wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, window());
    link_.backFromDialog();
}

void HighlightCommands::Evidenzia1Click() {
    viewer::HtmlView& view = *link_.view;
    // A chapter still loading has no selection yet.
    if (book_.path().empty() || view.Busy()) return;
    if (!link_.chapterShown()) {
        tell(wxS("Qui non si pu\u00F2 evidenziare: questo documento non \u00E8 un capitolo del libro."));
        return;
    }
    const int spine = link_.chapter();
    std::optional<highlights::PageText> page = view.pageText();
    std::optional<highlights::THighlight> made;
    if (page && page->selection)
        made = highlights::highlightOf(*page, spine, page->selection->start, page->selection->end);
    if (!made) {
        tell(wxS("Seleziona prima il testo da evidenziare."));
        return;
    }
    view.leaveForDialog();
    ThighlightEditForm& form = *windows_.highlightEditForm;
    if (form.edit(wxS("Evidenzia"), lastColour_, wxString())) {
        made->colour = lastColour_ = form.colour();
        made->note = form.note();
        made->time = nowAsReadDate();
        // The chapter's other highlights are found in the same text first,
        // should it not have been done when it was shown.
        int lost = 0;
        if (markedChapter_ != spine) {
            markedChapter_ = spine;
            lost = book_.findInChapter(spine, *page).lost;
        }
        try {
            // A failure while adding is reported, and the chapter is still repainted.
            book_.add(std::move(*made));
        } catch (...) {
            reportExceptionInFlight();
        }
        markChapter();
        if (lost > 0) {
            // tell already calls backFromDialog, so returning here avoids calling it twice.
            tell(wxFromUtf8(highlights::lostHighlightsText(lost)));
            return;
        }
    }
    link_.backFromDialog();
}

void HighlightCommands::Aprievidenziazioni1Click() {
    if (book_.path().empty()) return;
    std::vector<std::string> pages;
    for (const highlights::THighlight& h : book_.list()) {
        // pages[i] belongs to highlight i of book_.list(). An unknown page is shown as an empty
        // string.
        const std::optional<int> page = link_.pageOf(h.spIndex, h.measuredElement);
        pages.push_back(page ? std::to_string(*page) : std::string());
    }
    link_.view->leaveForDialog();
    ThighlightForm& form = *windows_.highlightForm;
    const bool chosen = form.ShowModal(link_.colours(), book_, std::move(pages));
    // Colours changed and highlights deleted in the list show in the text.
    if (!link_.view->Busy()) markChapter();
    if (!chosen) {
        link_.backFromDialog();
        return;
    }
    const highlights::THighlight& h = book_.list().Get(form.selectHighlight);
    // After a choice, jumpTo takes the place of backFromDialog.
    link_.jumpTo({h.spIndex, h.startElement, h.startCharacter});
}

void HighlightCommands::Evidenziazionesuccessiva1Click() { goToAdjacent(true); }

void HighlightCommands::Evidenziazioneprecedente1Click() { goToAdjacent(false); }

void HighlightCommands::goToAdjacent(bool forward) {
    viewer::HtmlView& view = *link_.view;
    if (book_.path().empty() || view.Busy()) return;
    const int spine = link_.chapter();
    const bool inChapter = link_.chapterShown();
    // Without a caret, from the chapter's start; from a document outside
    // the spine, from the end of the chapter it was reached from.
    const int position = inChapter ? view.caretInText().value_or(-1) : INT_MAX;
    const std::optional<int> found = book_.adjacent(spine, position, forward);
    if (!found) {
        // The message separates a book with no highlights from one that has none in the direction
        // asked.
        tell(book_.list().Empty() ? wxS("Il libro non ha evidenziazioni.")
             : forward            ? wxS("Nessuna evidenziazione dopo questo punto.")
                                  : wxS("Nessuna evidenziazione prima di questo punto."));
        return;
    }
    const highlights::THighlight& h = book_.list().Get(*found);
    // A highlight in the shown chapter, whose highlights are already matched, is reached with
    // landHere; any other highlight goes through jumpTo.
    if (inChapter && h.spIndex == spine && markedChapter_ == spine) {
        link_.landHere({h.spIndex, h.startElement, h.startCharacter});
        return;
    }
    link_.jumpTo({h.spIndex, h.startElement, h.startCharacter});
}

void HighlightCommands::Mostraleevidenziazioni1Click(bool show) {
    shown_ = show;
    // shown_ changes even while the view is busy, so markChapter, when it next runs from
    // documentComplete, uses the new setting.
    if (!link_.view->Busy()) markChapter();
}
