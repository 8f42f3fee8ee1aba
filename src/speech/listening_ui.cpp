/*
 * Reads a book aloud either with the program's voice (readAloud_) or with the book's recorded
 * voice (narration_), choosing per chapter, and keeps the listening place (kept_). Window commands
 * go to whichever voice is heard; view events (jumps, chapters shown or reloaded, dialogs) stop,
 * continue or switch the voices. goOnAfterJump_ and goOnAtLanding_ carry the wish to go on
 * listening across a chapter jump, and the voice settings are read from and written to the
 * settings file.
 */
#include "speech/listening_ui.h"

#include <cmath>
#include <utility>

#include "platform/desktop_ui.h"
#include "shell/settings.h"
#include "speech/voiceform_ui.h"
#include "viewer/htmlview_ui.h"

namespace speech {

// Called at each use through the constructor's lambda, so assigning another function here changes
// the voice used.
ConnectSpeech readingVoice = connectDesktopVoice();

namespace {

// Built anew from the documents folder at each read or write.
std::string settingsFile() { return settingsFilePath(documentsFolder()); }

}  // namespace

Listening::Listening(viewer::HtmlView& view, ListeningWindow& window)
    : view_(view),
      window_(window),
      page_(view),
      // Through the variable, so that a voice replaced later is the one used.
      readAloud_(*this, page_, [] { return readingVoice(); }, {}),
      narration_(view, *this) {}

Listening::~Listening() = default;

void Listening::openBook(Book book) {
    // Closing first lets the previous book keep its place.
    closeBook();
    language_ = book.language;
    // Counted before spineHrefs is moved into narration_.
    const int spineCount = static_cast<int>(book.spineHrefs.size());
    readAloud_.openBook(language_);
    narration_.openBook(book.folder, book.packageFolder, std::move(book.spineHrefs), std::move(book.overlays));
    applySettings(readVoiceSettings(IniFile(settingsFile())));
    kept_.openBook(book.folder, spineCount);
    goOnAfterJump_ = goOnAtLanding_ = false;
    open_ = true;
}

void Listening::closeBook() {
    if (!open_) return;
    readAloud_.closeBook();
    narration_.closeBook();
    kept_.closeBook(caret());
    goOnAfterJump_ = goOnAtLanding_ = false;
    open_ = false;
}

bool Listening::listening() const { return readAloud_.reading() || narration_.isPlaying(); }

bool Listening::recordedVoiceFor(int spine) {
    // Both the setting and the chapter's own recording are needed.
    return readAloud_.settings().useRecordedVoice && narration_.hasRecordedVoice(spine);
}

void Listening::toggle() {
    if (!open_) return;
    if (narration_.isPlaying()) {
        narration_.pause();
        return;
    }
    if (readAloud_.reading()) {
        readAloud_.stop();
        return;
    }
    // A chapter still loading has no text nor caret yet: listening starts
    // once it is shown (pressed again meanwhile, it does not).
    if (view_.Busy()) {
        // Pressed again before the chapter shows, the wish is withdrawn.
        goOnAtLanding_ = !goOnAtLanding_;
        return;
    }
    start();
}

void Listening::start() {
    const int spine = window_.chapterShown();
    const std::optional<ListeningPlace> from = kept_.resumable(spine, caret());
    if (recordedVoiceFor(spine)) {
        narration_.start(from);
        return;
    }
    // The program's voice takes only the element and character of the kept place.
    readAloud_.start(from ? std::optional(ChapterPlace{from->element, from->character}) : std::nullopt);
}

void Listening::previousSentence() {
    if (narration_.isPlaying())
        narration_.previousClip();
    else
        readAloud_.previousSentence();
}

void Listening::nextSentence() {
    if (narration_.isPlaying())
        narration_.nextClip();
    else
        readAloud_.nextSentence();
}

void Listening::faster() { changeSpeed(true); }

void Listening::slower() { changeSpeed(false); }

void Listening::changeSpeed(bool faster) {
    // The voice heard, or else the one F8 would start in this chapter.
    if (!narration_.isPlaying() && (readAloud_.reading() || !recordedVoiceFor(window_.chapterShown()))) {
        if (faster)
            readAloud_.faster();
        else
            readAloud_.slower();
        return;
    }
    if (faster)
        narration_.faster();
    else
        narration_.slower();
    // Only the recorded speed changes: 1.25 times gives 125. Nothing is written when it is
    // unchanged, as at a bound.
    VoiceSettings settings = readAloud_.settings();
    settings.recordedSpeed = static_cast<int>(std::lround(narration_.speed() * 100));
    if (settings == readAloud_.settings()) return;
    readAloud_.applySettings(settings);
    keepVoiceSettings(settings);
}

bool Listening::escapeStructure() { return narration_.escapeStructure(); }

void Listening::editVoiceSettings(TVoiceForm& form, ColourScheme colorScheme) {
    VoiceSettings settings = readAloud_.settings();
    if (::editVoiceSettings(form, settings, readAloud_.voices(), language_, colorScheme, settingsFile()))
        applySettings(settings);
}

void Listening::applySettings(const VoiceSettings& settings) {
    readAloud_.applySettings(settings);
    narration_.setSkipping({settings.readPageNumbers, settings.readNotes});
    narration_.setSpeed(settings.recordedSpeed / 100.0);
}

void Listening::jumpStarted() {
    // A jump made by a dialog opened while listening: the wish moves to the landing, and listening
    // goes on once the chapter shows.
    if (std::exchange(goOnAfterJump_, false)) {
        goOnAtLanding_ = true;
        return;
    }
    readAloud_.documentLeaving();
    narration_.jumpStarted();
}

void Listening::documentShown() {
    if (!open_) return;
    const int spine = window_.chapterShown();
    kept_.landed(spine, caret());
    bool goOn = std::exchange(goOnAtLanding_, false);
    // The program's voice stopped, and the recorded one started below.
    if (readAloud_.reading() && recordedVoiceFor(spine)) {
        // The program's voice read on into, or jumped to, a chapter with a
        // recorded voice: that voice goes on.
        readAloud_.stopForDialog();
        goOn = true;
    }
    readAloud_.documentShown(spine);
    narration_.documentCompleted();
    // Started only if nothing is heard already.
    if (goOn && !listening()) start();
}

// True when a voice that was listening took the reload.
bool Listening::documentReloaded() {
    if (readAloud_.reading()) {
        readAloud_.documentReloaded();
        return true;
    }
    if (narration_.isPlaying()) {
        narration_.documentCompleted();
        return true;
    }
    return false;
}

void Listening::dialogOpening(bool mayJump) {
    // Only a dialog that may jump, opened while listening, keeps the wish to go on.
    goOnAfterJump_ = mayJump && listening();
    readAloud_.stopForDialog();
    narration_.stopForDialog();
}

void Listening::dialogClosed() { goOnAfterJump_ = false; }

// The chapter after the one being read, not the one shown.
bool Listening::showNextChapter() { return window_.showChapterQuietly(window_.chapterReadIn() + 1); }

void Listening::tellUnavailable() {
    window_.showListeningMessage(std::string(kUnavailableMessage), ListeningWindow::Tone::Warning);
}

void Listening::keepVoiceSettings(const VoiceSettings& settings) {
    IniFile ini(settingsFile());
    writeVoiceSettings(ini, settings);
}

void Listening::keepPlace(const ListeningPlace& place) { kept_.keep(place, caret()); }

int Listening::chapterShown() const { return window_.chapterShown(); }

bool Listening::showChapter(int spine) { return window_.showChapterQuietly(spine); }

void Listening::readOnWithOwnVoice() { readAloud_.start(); }

void Listening::bookEnded() {
    // Said as the program's voice says it at the end of what it reads; a
    // message when there is no voice to say it.
    if (!readAloud_.say(kEndOfBook))
        window_.showListeningMessage(std::string(kEndOfBook), ListeningWindow::Tone::Information);
}

void Listening::narrationFailed(const std::string& message) {
    // Told once the player has given up, not in the middle of its work;
    // then the program's own voice reads on where the recorded one stopped.
    view_.CallAfter([this, message] {
        if (!open_) return;
        window_.showListeningMessage(message, ListeningWindow::Tone::Warning);
        readAloud_.start();
    });
}

KeptPlace::Caret Listening::caret() {
    // No caret place gives nullopt; otherwise its element and character as a pair.
    const std::optional<viewer::HtmlView::CaretPlace> place = view_.caretPlace();
    if (!place) return std::nullopt;
    return std::pair{place->element, place->character};
}

}  // namespace speech
