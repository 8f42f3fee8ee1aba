/*
 * Drives sentence-by-sentence narration through a state machine in state_. Commands from the
 * window and document events from the page load the text into sentences_ and give one sentence at
 * a time to the voice. The voice's began, ended and cancelled events, filtered by message_, set
 * heard_, move the highlight and advance current_. At a chapter's end the owner is asked for the
 * next chapter and documentShown reads on; at the book's end a closing message is spoken and
 * reading stops. Every stop goes through silence, and when a document was being read, keepPlace
 * hands the owner the place where reading stopped.
 */
#include "speech/readaloud.h"

#include <algorithm>
#include <utility>

namespace speech {
namespace {

// Rate change for one faster or slower; changeRate clamps the result to kSlowestRate and
// kFastestRate.
constexpr int kRateStep = 10;
// The screen reader's messages interrupt the voice, and the sentence is
// given again to follow them. So many in a row, none of ours begun, means
// another program reads at our priority: reading stops rather than fight.
constexpr int kMaxInterruptions = 20;

}  // namespace

ReadAloud::ReadAloud(Owner& owner, ReadingPage& page, ConnectSpeech connect, VoiceSettings settings)
    : owner_(owner), page_(page), connect_(std::move(connect)), settings_(std::move(settings)) {}

ReadAloud::~ReadAloud() {
    // Events are detached before voice_ is destroyed with the other members.
    if (voice_) voice_->setEvents(nullptr);
}

bool ReadAloud::connect() {
    // An existing service is reused; only a new connection clears the voice list, since it
    // belonged to the service before.
    if (voice_) return true;
    voice_ = connect_ ? connect_() : nullptr;
    offered_.clear();
    if (!voice_) return false;
    voice_->setEvents(this);
    applyVoice();
    return true;
}

void ReadAloud::applyVoice() {
    if (!voice_) return;
    // A book naming no language is read with the "it" language.
    voice_->setLanguage(language_.empty() ? "it" : language_);
    voice_->setVoice(settings_.voice);
    voice_->setRate(settings_.rate);
}

void ReadAloud::openBook(const std::string& language) {
    closeBook();
    language_ = language;
    applyVoice();
}

void ReadAloud::closeBook() {
    // Stopping must come before sentences and spine are cleared, since keepPlace uses both to move
    // the caret and hand over the place.
    if (reading()) stop(Tell::Nobody, true);
    sentences_.clear();
    spine_ = -1;
}

void ReadAloud::documentLeaving() {
    // Only reading in a document is paused; WaitingChapter already awaits a document and Idle has
    // nothing to pause.
    if (state_ != State::Speaking && state_ != State::EndOfBook) return;
    // message_ is reset before cancel, so the cancelled event for it is ignored instead of counted
    // as an interruption and replayed.
    message_.reset();
    if (voice_) voice_->cancel();
    shown_.reset();
    state_ = State::WaitingDocument;
}

void ReadAloud::documentShown(int spine) {
    spine_ = spine;
    sentences_.clear();
    heard_.reset();
    shown_.reset();
    std::optional<PiecePoint> reader, place;
    switch (state_) {
        case State::Idle:
            return;
        case State::WaitingChapter:
            // A chapter asked for by chapterEnded starts at its first sentence whatever the caret
            // says; a page without text ends reading without a word.
            if (!loadText(std::nullopt, &reader, &place)) {
                state_ = State::Idle;
                return;
            }
            readFrom(0);
            return;
        case State::WaitingDocument:
        case State::Speaking:
        case State::EndOfBook:
            if (!loadText(std::nullopt, &reader, &place)) {
                state_ = State::Idle;
                return;
            }
            // After a navigation, reading goes on at the reader's point in the new document, such
            // as where a jump landed, or at sentence 0 without one; an empty chapter goes straight
            // on through readFrom to chapterEnded.
            readFrom(reader ? sentenceAt(sentences_, *reader) : 0);
            return;
    }
}

void ReadAloud::documentReloaded() {
    if (state_ != State::Speaking) return;
    // Saved because loadText resets current_ and heard_.
    const size_t current = current_;
    const std::optional<size_t> heard = heard_;
    std::optional<PiecePoint> reader, place;
    // The page's pieces are made anew with the document; the sentences are
    // the same.
    if (!loadText(std::nullopt, &reader, &place) || current >= sentences_.size()) {
        silence();
        return;
    }
    current_ = current;
    heard_ = heard;
    // The highlight is drawn again on the new pieces; the message being spoken is left to go on.
    if (heard_ && *heard_ < sentences_.size()) {
        page_.highlight(sentences_[*heard_].start, sentences_[*heard_].end);
        shown_ = heard_;
    }
}

bool ReadAloud::loadText(std::optional<ChapterPlace> place, std::optional<PiecePoint>* reader,
                         std::optional<PiecePoint>* placeFound) {
    std::optional<PageText> text = page_.text(place);
    if (!text) return false;
    // The settings decide whether page numbers and notes become sentences.
    sentences_ = sentencesOf(text->pieces, {settings_.readPageNumbers, settings_.readNotes});
    // Any new text restarts the counters; documentReloaded restores them afterwards.
    current_ = 0;
    heard_.reset();
    shown_.reset();
    *reader = text->reader;
    *placeFound = text->place;
    return true;
}

void ReadAloud::start(std::optional<ChapterPlace> from) {
    if (reading()) return;
    if (!connect()) {
        owner_.tellUnavailable();
        return;
    }
    std::optional<PiecePoint> reader, place;
    // Without text, start does nothing: the state stays Idle though the voice is now connected.
    if (!loadText(from, &reader, &place)) return;
    // A given place found among the pieces wins; otherwise the reader's point, else sentence 0.
    if (from && place)
        readFrom(sentenceAt(sentences_, *place));
    else
        readFrom(reader ? sentenceAt(sentences_, *reader) : 0);
}

void ReadAloud::stop() {
    if (reading()) stop(Tell::ScreenReader, true);
}

void ReadAloud::stopForDialog() {
    if (reading()) stop(Tell::Nobody, true);
}

void ReadAloud::readFrom(size_t sentence) {
    // Past the last sentence, and at once for a chapter without sentences, the chapter is over.
    if (sentence >= sentences_.size()) {
        chapterEnded();
        return;
    }
    current_ = sentence;
    speakCurrent();
}

void ReadAloud::speakCurrent() {
    state_ = State::Speaking;
    const Sentence& sentence = sentences_[current_];
    const std::optional<int> message = voice_->speak(ssmlMessage(sentence.text, std::to_string(current_), sentence.pauseAfter));
    // A speak that gives no message number means the service stopped answering.
    if (!message) {
        lost();
        return;
    }
    message_ = message;
}

void ReadAloud::restartAt(size_t sentence) {
    message_.reset();
    // message_ is cleared before cancel, so the cancelled event is not taken as an interruption;
    // heard_ is cleared so heardSentence gives the new sentence until it begins.
    voice_->cancel();
    heard_.reset();
    current_ = sentence;
    speakCurrent();
}

void ReadAloud::chapterEnded() {
    message_.reset();
    page_.clearHighlight();
    shown_.reset();
    // WaitingChapter is set before asking, because showNextChapter calls documentShown, which
    // reads from sentence 0 only in that state; with no next chapter the book's end is said.
    state_ = State::WaitingChapter;
    if (!owner_.showNextChapter()) endOfBook();
}

void ReadAloud::endOfBook() {
    state_ = State::EndOfBook;
    const std::optional<int> message = voice_->speak(ssmlMessage(kEndOfBook, "end", 0));
    if (!message) {
        lost();
        return;
    }
    message_ = message;
}

void ReadAloud::began(int message) {
    // Events for any message but the last one given, or outside Speaking, are ignored.
    if (state_ != State::Speaking || message_ != message) return;
    heard_ = current_;
    // A sentence that begins shows the voice is ours again, so the interruption count starts over.
    interruptions_ = 0;
    // The highlight moves only when the sentence changes; a sentence given again after an
    // interruption keeps it.
    if (shown_ == current_) return;
    shown_ = current_;
    page_.highlight(sentences_[current_].start, sentences_[current_].end);
}

// Any mark counts as the sentence beginning.
void ReadAloud::reachedMark(int message, const std::string&) { began(message); }

bool ReadAloud::lastMessageOver(int message) {
    if (message_ != message) return false;
    message_.reset();
    // The book's closing message over, reading stops with the screen reader told; only in Speaking
    // does the caller go on.
    if (state_ == State::EndOfBook) {
        stop(Tell::ScreenReader, true);
        return false;
    }
    return state_ == State::Speaking;
}

void ReadAloud::ended(int message) {
    // After a sentence ends on its own, the next one; past the last one readFrom ends the chapter.
    if (lastMessageOver(message)) readFrom(current_ + 1);
}

void ReadAloud::cancelled(int message) {
    // Ours are forgotten before they are cancelled: this came from elsewhere.
    if (!lastMessageOver(message)) return;
    // The 21st cancel in a row with no sentence begun stops reading; the caret stays put, but the
    // place still goes to the owner.
    if (++interruptions_ > kMaxInterruptions) {
        stop(Tell::Nobody, false);
        return;
    }
    // Given again, it waits until the screen reader has spoken.
    speakCurrent();
}

// Before the first began of a sentence, current_ stands in for heard_.
size_t ReadAloud::heardSentence() const { return heard_ ? *heard_ : current_; }

void ReadAloud::silence() {
    state_ = State::Idle;
    // With message_ cleared, any later event for the cancelled message does nothing.
    message_.reset();
    interruptions_ = 0;
    if (voice_) voice_->cancel();
    page_.clearHighlight();
    shown_.reset();
}

void ReadAloud::stop(Tell tell, bool moveCaret) {
    // Taken before silence sets Idle; only reading in a document leaves a sentence whose place is
    // worth keeping.
    const bool inDocument = state_ == State::Speaking || state_ == State::EndOfBook;
    silence();
    if (inDocument) keepPlace(tell, moveCaret);
}

void ReadAloud::keepPlace(Tell tell, bool moveCaret) {
    if (sentences_.empty()) return;
    // A copy: asking the page runs the main loop, where the sentences may
    // be read anew.
    const auto start = sentences_[std::min(heardSentence(), sentences_.size() - 1)].start;
    const std::optional<ChapterPlace> place = page_.placeOf(start);
    if (moveCaret) page_.putCaret(start, tell == Tell::ScreenReader);
    // A document outside the spine (spine_ -1) or a point without a chapter place gives the owner
    // nothing, though the caret was already moved.
    if (!place || spine_ < 0) return;
    owner_.keepPlace(ListeningPlace{spine_, place->element, place->character, {}});
}

void ReadAloud::lost() {
    silence();
    // The service is dropped so that the next connect opens a new one.
    voice_.reset();
    keepPlace(Tell::Nobody, true);
    owner_.tellUnavailable();
}

void ReadAloud::previousSentence() {
    if (state_ != State::Speaking) return;
    const size_t heard = heardSentence();
    // At the first sentence, going back reads it again.
    restartAt(heard > 0 ? heard - 1 : 0);
}

void ReadAloud::nextSentence() {
    if (state_ != State::Speaking) return;
    const size_t next = heardSentence() + 1;
    if (next < sentences_.size()) {
        restartAt(next);
        return;
    }
    // After the chapter's last sentence the voice is silenced and the next chapter asked for.
    voice_->cancel();
    chapterEnded();
}

void ReadAloud::changeRate(int step) {
    // At the fastest rate, plus 10 clamps back to the same rate, and the early return saves
    // nothing.
    const int rate = std::clamp(settings_.rate + step, kSlowestRate, kFastestRate);
    if (rate == settings_.rate) return;
    settings_.rate = rate;
    owner_.keepVoiceSettings(settings_);
    if (voice_) voice_->setRate(rate);
    // Only while speaking is the sentence heard read again at the new rate.
    if (state_ == State::Speaking) restartAt(heardSentence());
}

void ReadAloud::faster() { changeRate(kRateStep); }

void ReadAloud::slower() { changeRate(-kRateStep); }

void ReadAloud::applySettings(const VoiceSettings& settings) {
    // Only notes or page numbers change the sentences; a new voice, rate or language just reads
    // the heard sentence again.
    const bool otherText =
        settings.readNotes != settings_.readNotes || settings.readPageNumbers != settings_.readPageNumbers;
    settings_ = settings;
    applyVoice();
    if (state_ != State::Speaking) return;
    if (!otherText) {
        restartAt(heardSentence());
        return;
    }
    // Notes or page numbers read or left now: the sentences change, reading
    // goes on at the same place.
    const PiecePoint at = sentences_[heardSentence()].start;
    std::optional<PiecePoint> reader, place;
    if (!loadText(std::nullopt, &reader, &place)) {
        silence();
        return;
    }
    if (sentenceAt(sentences_, at) >= sentences_.size()) {
        voice_->cancel();
        chapterEnded();
        return;
    }
    restartAt(sentenceAt(sentences_, at));
}

bool ReadAloud::say(std::string_view message) {
    // Refused while reading, so it never takes a sentence's place.
    if (reading() || !connect()) return false;
    // Its notifications concern no sentence: message_ does not name it.
    if (voice_->speak(ssmlMessage(message, "end", 0))) return true;
    // A failed speak drops the service, to be opened anew at the next use.
    voice_.reset();
    return false;
}

std::vector<Voice> ReadAloud::voices() {
    if (!connect()) return {};
    // Asked once a connection: the service lists thousands (every language
    // of espeak-ng with every variant), which takes it seconds.
    if (offered_.empty()) offered_ = voice_->voices();
    return offered_;
}

}  // namespace speech
