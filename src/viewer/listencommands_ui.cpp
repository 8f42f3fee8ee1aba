// The reading window's menu "Ascolta", and what listening to the book asks
// of the window: the commands go to speech::Listening, which decides
// between the book's recorded voice and the program's own.
#include <wx/utils.h>

#include "epub/package.h"
#include "platform/wxtext.h"
#include "shell/program_ui.h"
#include "speech/listening_ui.h"
#include "speech/voiceform_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/showbookform_ui.h"

void TShowBookForm::openBookForListening() {
    const std::string packagePath = epub::packageDocumentPath(epubFolder);
    listening->openBook({epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList),
                         epub::bookLanguage(packagePath), epub::readMediaOverlays(packagePath)});
}

void TShowBookForm::Leggiadaltavoce1Click() { listening->toggle(); }

void TShowBookForm::Fraseprecedente1Click() { listening->previousSentence(); }

void TShowBookForm::Frasesuccessiva1Click() { listening->nextSentence(); }

void TShowBookForm::Piuveloce1Click() { listening->faster(); }

void TShowBookForm::Piulento1Click() { listening->slower(); }

void TShowBookForm::Escidallastruttura1Click() {
    // Nothing to leave: the reader hears that the command did nothing.
    if (!listening->escapeStructure()) wxBell();
}

void TShowBookForm::Impostazionivoce1Click() {
    if (!book) return;
    leaveForDialog();
    listening->editVoiceSettings(*windows_.voiceForm, windows_.settings.color);
    backFromDialog();
}

int TShowBookForm::chapterShown() const { return place.outsideDocument().empty() ? place.currentSpine : -1; }

int TShowBookForm::chapterReadIn() const { return place.currentSpine; }

bool TShowBookForm::showChapterQuietly(int spine) {
    if (!book || spine < 0 || spine >= book->MySpineList.Count()) return false;
    load(place.showChapter(spine, readerplace::Nowhere{}));
    return true;
}

void TShowBookForm::showListeningMessage(const std::string& message, Tone tone) {
    if (tone == Tone::Information)
        tell(wxFromUtf8(message), MsgIcon::Information, wxS("Informazione"));
    else
        tell(wxFromUtf8(message), MsgIcon::Warning);
}
