// Read aloud: the chapter shown read by the program's own voice, sentence by
// sentence, the sentence being spoken highlighted in the page; on across
// chapters to the end of the book. The menu "Ascolta" of the reading window
// reaches it through speech::Listening (speech/listening_ui.h), which owns
// one ReadAloud for the run and calls it:
//
//   "Leggi ad alta voce" (F8)   start(), or stop() while reading
//   "Frase precedente"          previousSentence()
//   "Frase successiva"          nextSentence()
//   "Più veloce", "Più lento"   faster(), slower()
//   a book opened, closed       openBook(), closeBook()
//   a navigation started        documentLeaving()
//   a document completed        documentShown(), after the landing, if any
//   the document reloaded       documentReloaded() (a new font size)
//   any other dialog opening    stopForDialog()
//
// The voice is a SpeechService opened at the first use (and again after it
// failed); the page is a ReadingPage over the reading window's view
// (speech/readaloud_ui.h). Where reading stopped goes to the owner, which
// keeps it. Everything runs on the main loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings.h"
#include "speech/listeningplace.h"
#include "speech/readingtext.h"
#include "speech/speechservice.h"

namespace speech {

// What the window shows when the voice cannot be reached; nothing else changes.
inline constexpr std::string_view kUnavailableMessage =
    "La lettura ad alta voce non \xC3\xA8 disponibile: il servizio di sintesi vocale non risponde.";
// What the voice says after the book's last sentence.
inline constexpr std::string_view kEndOfBook = "Fine del libro.";

// The document shown, as read aloud needs it.
class ReadingPage {
public:
    virtual ~ReadingPage() = default;
    // The text in reading order and where the reader is; with a place, also
    // where it lies among the pieces. Nothing while no document is shown.
    virtual std::optional<PageText> text(std::optional<ChapterPlace> place) = 0;
    // The chapter place of a point of the last text's pieces.
    virtual std::optional<ChapterPlace> placeOf(PiecePoint point) = 0;
    // The caret's place; nothing without a caret.
    virtual std::optional<ChapterPlace> caretPlace() = 0;
    // Highlights a stretch of the last text's pieces and keeps it in view;
    // nothing waits for it, and neither the caret nor the focus moves.
    virtual void highlight(PiecePoint from, PiecePoint to) = 0;
    virtual void clearHighlight() = 0;
    // The caret at the point; with tell, the focus there too and the screen
    // reader told the line from there (a landing).
    virtual void putCaret(PiecePoint point, bool tell) = 0;
};

class ReadAloud : private SpeechEvents {
public:
    // The reading window, as read aloud asks things of it.
    class Owner {
    public:
        virtual ~Owner() = default;
        // Shows the chapter after the one shown without landing on it (the
        // screen reader told nothing, the focus where it is), then calls
        // documentShown; false when the chapter shown is the book's last.
        virtual bool showNextChapter() = 0;
        // Tells the reader kUnavailableMessage.
        virtual void tellUnavailable() = 0;
        // "Più veloce" and "Più lento" changed the settings: to be kept in
        // the settings file.
        virtual void keepVoiceSettings(const VoiceSettings& settings) = 0;
        // Reading stopped here (the id is empty), the caret where stopping
        // put it.
        virtual void keepPlace(const ListeningPlace& place) = 0;
    };

    ReadAloud(Owner& owner, ReadingPage& page, ConnectSpeech connect, VoiceSettings settings);
    ~ReadAloud() override;
    ReadAloud(const ReadAloud&) = delete;
    ReadAloud& operator=(const ReadAloud&) = delete;

    // A book opened, its language from its package (empty when it names none).
    void openBook(const std::string& language);
    // The book closes: reading stops, the caret put at the start of the
    // sentence heard last without telling the screen reader (the reading
    // position is then saved there), the place given to the owner.
    void closeBook();

    // The document shown is about to be replaced by a navigation (a jump,
    // another chapter). While reading, the voice stops, and goes on when the
    // next document is shown: from where the jump landed.
    void documentLeaving();
    // A document completed in the view: the chapter `spine` of the book (-1
    // for a document outside the spine). Reading that was going on goes on:
    // at the start of a chapter asked for by showNextChapter, else at the
    // caret.
    void documentShown(int spine);
    // The document shown was loaded again as it was (a new font size):
    // reading goes on at the same sentence.
    void documentReloaded();

    // "Leggi ad alta voce": reads from the sentence at this place of the
    // chapter shown (where reading stopped, to resume there), else from the
    // sentence the reader is in (the caret, or the first text in view).
    // Without the voice, the owner tells the reader so and nothing else
    // changes. Nothing while reading.
    void start(std::optional<ChapterPlace> from = std::nullopt);
    // "Leggi ad alta voce" while reading: stops, the caret at the start of
    // the sentence heard last, the screen reader told its line, the place
    // given to the owner.
    void stop();
    // Stops as stop() does, without telling the screen reader: a dialog is
    // about to open. Nothing while not reading.
    void stopForDialog();
    // While reading: the sentence before the one heard, or the one after it
    // (after the chapter's last, the next chapter), read on from there.
    void previousSentence();
    void nextSentence();
    // The speed one step up or down, at once: the sentence heard is read
    // again at the new speed.
    void faster();
    void slower();

    const VoiceSettings& settings() const { return settings_; }
    // New settings from the dialog "Voce", in force at once.
    void applySettings(const VoiceSettings& settings);
    // The voices offered; none when the voice cannot be reached.
    std::vector<Voice> voices();
    // Says a short message in the voice while not reading (the book's end
    // after its recorded voice); false when the voice cannot be reached.
    bool say(std::string_view message);

    bool reading() const { return state_ != State::Idle; }

private:
    enum class State {
        Idle,
        Speaking,         // a sentence given to the voice
        WaitingChapter,   // the next chapter asked for
        WaitingDocument,  // a navigation under way while reading
        EndOfBook,        // "Fine del libro." given to the voice
    };

    void began(int message) override;
    void ended(int message) override;
    void cancelled(int message) override;
    void reachedMark(int message, const std::string& mark) override;

    // The message given last is over (ended, or cancelled from elsewhere):
    // whether a sentence of the chapter was being read. The book's end said,
    // reading stops there.
    bool lastMessageOver(int message);
    bool connect();
    void applyVoice();
    // The page's text into sentences; false when there is none.
    bool loadText(std::optional<ChapterPlace> place, std::optional<PiecePoint>* reader,
                  std::optional<PiecePoint>* placeFound);
    void readFrom(size_t sentence);
    void speakCurrent();
    void restartAt(size_t sentence);
    void chapterEnded();
    // The sentence heard last, or the one about to be.
    size_t heardSentence() const;
    enum class Tell { ScreenReader, Nobody };
    void stop(Tell tell, bool moveCaret);
    // The voice silenced and the highlight gone: reading no more.
    void silence();
    // The sentence heard last given to the owner as the place where reading
    // stopped, the caret put at its start if asked.
    void keepPlace(Tell tell, bool moveCaret);
    void endOfBook();
    // The voice stopped answering while reading.
    void lost();
    void changeRate(int step);

    Owner& owner_;
    ReadingPage& page_;
    ConnectSpeech connect_;
    VoiceSettings settings_;
    std::unique_ptr<SpeechService> voice_;
    std::vector<Voice> offered_;  // by the voice, once asked

    State state_ = State::Idle;
    std::string language_;
    int spine_ = -1;  // the chapter shown
    std::vector<Sentence> sentences_;  // of the document shown, once read
    size_t current_ = 0;               // the sentence given to the voice
    std::optional<size_t> heard_;      // the sentence last begun
    std::optional<size_t> shown_;      // the sentence highlighted
    std::optional<int> message_;       // the voice's number for the message given last
    int interruptions_ = 0;            // by the screen reader, since a sentence last began
};

}  // namespace speech
