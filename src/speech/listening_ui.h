// Listening to the book in the reading window: the one object behind its
// menu "Ascolta", which owns both voices and decides between them. A chapter
// with a recorded voice (EPUB 3 media overlays) is played with it while
// "Usa la voce registrata del libro" is on, every other chapter is read by
// the program's own voice, and listening goes on from chapter to chapter,
// each with its voice, to the end of the book. Where listening stopped is
// kept once for both voices (listening.bin).
//
// The reading window calls it once per event:
//   a book opened, closed      openBook(), closeBook() (before the reading position is saved)
//   the menu "Ascolta"         toggle(), previousSentence(), nextSentence(),
//                              faster(), slower(), escapeStructure(), editVoiceSettings()
//   a jump asked for           jumpStarted(), before it loads or lands
//   a document landed on       documentShown(), after the landing (also a jump in the document shown)
//   the document reloaded      documentReloaded() (a new size, a search cleared)
//   a dialog opening, closed   dialogOpening(), dialogClosed()
// and answers to it through ListeningWindow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "epub/package.h"
#include "platform/colours.h"
#include "speech/listeningplace.h"
#include "speech/listeningwindow.h"
#include "speech/narration_ui.h"
#include "speech/readaloud.h"
#include "speech/readaloud_ui.h"

class TVoiceForm;
namespace viewer { class HtmlView; }

namespace speech {

// The voice the program reads aloud with: the desktop's speech service
// (connectDesktopVoice). Tests replace it.
extern ConnectSpeech readingVoice;

class Listening : private ReadAloud::Owner, private NarrationOwner {
public:
    Listening(viewer::HtmlView& view, ListeningWindow& window);
    ~Listening() override;
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

    struct Book {
        std::string folder;         // the book folder, without trailing separator
        std::string packageFolder;  // ends with the separator
        std::vector<std::string> spineHrefs;
        std::string language;       // from the package; empty when it names none
        epub::MediaOverlays overlays;
    };
    // The voice settings are read from the settings file, the place kept at
    // the book's last reading from its folder.
    void openBook(Book book);
    // Listening stops; the caret goes where it stopped, without a word, so
    // that the reading position saved next is there too.
    void closeBook();

    // "Leggi ad alta voce": listening starts in the chapter shown (where it
    // stopped while the reader has not moved since, else where the reader
    // is), with the chapter's recorded voice or the program's own; while
    // listening, it stops, the caret where it stopped and its line told.
    void toggle();
    // "Frase precedente", "Frase successiva": one sentence (or clip) back or
    // on while listening.
    void previousSentence();
    void nextSentence();
    // "Più veloce", "Più lento": the voice of the chapter shown, at once,
    // kept in the settings file.
    void faster();
    void slower();
    // "Esci dalla struttura": the recorded voice leaves the table, list or
    // figure it plays; false when there is none to leave.
    bool escapeStructure();
    // "Impostazioni voce", listening stopped for the dialog (dialogOpening):
    // the dialog "Voce", its settings in force at once. Throws
    // fileio::FileError when the settings file cannot be written.
    void editVoiceSettings(TVoiceForm& form, ColourScheme colorScheme);

    // A jump is about to load a document or land in the one shown: listening
    // goes on where it lands.
    void jumpStarted();
    // A document was shown and landed on (or the landing's place is nowhere,
    // a chapter listened on into): listening goes on in it, with its voice.
    void documentShown();
    // The document shown was loaded again as it was: true when listening
    // goes on in it (the reader is then not landed anew).
    bool documentReloaded();
    // A dialog is about to open over the book: listening stops, the caret
    // where it stopped, without a word. When the dialog can end in a jump
    // (a page, a bookmark, a search hit), listening goes on where that jump
    // lands; dialogClosed() says it ended without one.
    void dialogOpening(bool mayJump = false);
    void dialogClosed();

    // Whether a voice reads or plays (or waits for the document it goes on in).
    bool listening() const;

private:
    // What the voices ask of the window.
    bool showNextChapter() override;
    void tellUnavailable() override;
    void keepVoiceSettings(const VoiceSettings& settings) override;
    void keepPlace(const ListeningPlace& place) override;
    int chapterShown() const override;
    bool showChapter(int spine) override;
    void readOnWithOwnVoice() override;
    void bookEnded() override;
    void narrationFailed(const std::string& message) override;

    bool recordedVoiceFor(int spine);
    // Listening starts in the chapter shown, with its voice: where it
    // stopped while the reader has not moved since, else where the reader is.
    void start();
    void changeSpeed(bool faster);
    void applySettings(const VoiceSettings& settings);
    KeptPlace::Caret caret();

    viewer::HtmlView& view_;
    ListeningWindow& window_;
    ViewReadingPage page_;
    ReadAloud readAloud_;
    NarrationController narration_;
    KeptPlace kept_;
    std::string language_;
    bool open_ = false;
    bool goOnAfterJump_ = false;  // a dialog that may end in a jump stopped listening
    bool goOnAtLanding_ = false;  // that jump is under way
};

}  // namespace speech
