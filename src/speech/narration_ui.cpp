/*
 * Drives a book's recorded voice through a ClipPlayer, the HtmlView and the NarrationOwner.
 * openBook stores the spine and overlays, and chapter() loads a chapter's overlay on first use and
 * caches it with its clips' ids. start and documentCompleted choose a clip, and playFrom gives the
 * player the playable clips. The player's callbacks then move the highlight, ask the owner for the
 * next chapter, or hand over to the program's own voice. state_ ties these together, with
 * WaitingForChapter lasting from a chapter asked for, or a jump, until its landing.
 */
#include "speech/narration_ui.h"

#include <algorithm>

#include "platform/json.h"
#include "viewer/htmlview_ui.h"

namespace speech {

NarrationController::NarrationController(viewer::HtmlView& view, NarrationOwner& owner)
    : view_(view), owner_(owner) {
    // The player reports back only through these three callbacks, which run the controller's own
    // handlers.
    player_.onClipStarted = [this](int clip) { clipStarted(clip); };
    player_.onFinished = [this] { chapterFinished(); };
    player_.onFailed = [this](const std::string& reason) { failed(reason); };
}

NarrationController::~NarrationController() = default;

void NarrationController::openBook(const std::string& bookFolder, const std::string& packageFolder,
                                   std::vector<std::string> spineHrefs, epub::MediaOverlays overlays) {
    player_.stop();
    state_ = State::Idle;
    // A failure in the previous book is forgotten, so the new book is offered its recorded voice
    // again.
    failed_ = false;
    book_ = true;
    bookFolder_ = bookFolder;
    packageFolder_ = packageFolder;
    spine_ = std::move(spineHrefs);
    overlays_ = std::move(overlays);
    chapters_.clear();
    spinePlayed_ = clip_ = -1;
    if (!overlays_.overlayOf.empty()) player_.prepare();
}

void NarrationController::closeBook() {
    if (!book_) return;
    // Paused without a word, so the caret is on the element and the place is kept before the
    // reading position is saved.
    if (state_ == State::Playing) pauseOnElement(false);
    player_.stop();
    state_ = State::Idle;
    book_ = false;
    chapters_.clear();
}

const NarrationController::Chapter& NarrationController::chapter(int spine) {
    // Every spine asked for is cached, even one out of range or without overlay, as an empty
    // Chapter; only a fresh entry in range is loaded, so an overlay that fails to load is not
    // tried again.
    const auto [it, fresh] = chapters_.try_emplace(spine);
    if (!fresh || spine < 0 || spine >= static_cast<int>(spine_.size())) return it->second;
    const std::string& href = spine_[static_cast<size_t>(spine)];
    const auto smil = overlays_.overlayOf.find(href);
    if (smil == overlays_.overlayOf.end()) return it->second;
    it->second.overlay = overlay::loadChapterOverlay(bookFolder_, packageFolder_, href, smil->second);
    if (it->second.overlay)
        for (const overlay::Clip& clip : it->second.overlay->clips) it->second.ids.push_back(clip.element);
    return it->second;
}

// After a failure every chapter reports no recorded voice.
bool NarrationController::hasRecordedVoice(int spine) { return !failed_ && chapter(spine).overlay.has_value(); }

void NarrationController::start(const std::optional<ListeningPlace>& from) {
    // Already playing, or waiting for a chapter: there is nothing to start.
    if (failed_ || isPlaying()) return;
    const int spine = owner_.chapterShown();
    const Chapter& shown = chapter(spine);
    if (!shown.overlay) {
        owner_.readOnWithOwnVoice();
        return;
    }
    if (from && from->spine == spine) {
        // Paused there: on in the very clip.
        if (state_ == State::Paused && spinePlayed_ == spine && clip_ >= 0 &&
            shown.ids[static_cast<size_t>(clip_)] == from->id) {
            state_ = State::Playing;
            highlight(from->id);
            player_.resume();
            return;
        }
        // clipOf gives -1 when neither the id nor the position finds a clip; then the caret
        // decides.
        if (const int clip = clipOf(shown, *from); clip >= 0) {
            playFrom(clip);
            return;
        }
    }
    const int fromCaret = view_.firstIdFromCaret(shown.ids);
    if (fromCaret < 0) {
        // Past the last clip of the chapter: the next one.
        spinePlayed_ = spine;
        clip_ = -1;
        // spinePlayed_ was set above so that chapterFinished asks for spine + 1.
        chapterFinished();
        return;
    }
    playFrom(fromCaret);
}

void NarrationController::playFrom(int clip) {
    const int spine = owner_.chapterShown();
    const Chapter& shown = chapter(spine);
    spinePlayed_ = spine;
    clip_ = -1;
    // playableFrom gives -1 when no clip at or after `clip` survives skipping_: with clips 0 to 9
    // and 7 to 9 skipped, playFrom(7) goes on to the next chapter.
    const int first = shown.overlay ? overlay::playableFrom(*shown.overlay, clip, skipping_) : -1;
    if (first < 0) {
        chapterFinished();
        return;
    }
    playable_.clear();
    std::vector<AudioClip> clips;
    // playable_ maps the player's index to the overlay's clip: from clip 2 with clip 3 skipped it
    // is 2, 4, 5, and so on, and player index 1 is clip 4.
    for (int i = first; i < static_cast<int>(shown.overlay->clips.size()); ++i) {
        if (overlay::isSkipped(*shown.overlay, i, skipping_)) continue;
        const overlay::Clip& c = shown.overlay->clips[static_cast<size_t>(i)];
        playable_.push_back(i);
        clips.push_back({overlay::audioFilePath(packageFolder_, c.audio), c.begin, c.end});
    }
    player_.setClips(std::move(clips));
    state_ = State::Playing;
    // Set before play, so that a pause before the first clipStarted still has an element.
    clip_ = first;
    player_.play(0);
}

void NarrationController::clipStarted(int playerIndex) {
    // Indices outside playable_ are ignored.
    if (playerIndex < 0 || playerIndex >= static_cast<int>(playable_.size())) return;
    clip_ = playable_[static_cast<size_t>(playerIndex)];
    highlight(chapter(spinePlayed_).ids[static_cast<size_t>(clip_)]);
}

void NarrationController::highlight(const std::string& id) {
    // An empty id clears the highlight; the book's active class is sent with each id.
    view_.post("narrate", "[" + json::quote(id) + "," + json::quote(overlays_.activeClass) + "]");
}

void NarrationController::chapterFinished() {
    highlight("");
    const int next = spinePlayed_ + 1;
    // Set before asking, so that the documentCompleted following the chapter shown finds the voice
    // waiting for that spine.
    state_ = State::WaitingForChapter;
    awaited_ = next;
    if (owner_.showChapter(next)) return;
    // showChapter failed: there is no next chapter, and the book has ended.
    state_ = State::Idle;
    awaited_ = -1;
    // The book was heard to its end: the reader is told the line of its
    // last element, and goes on from there.
    if (clip_ >= 0 && spinePlayed_ == owner_.chapterShown()) {
        view_.landOnId(chapter(spinePlayed_).ids[static_cast<size_t>(clip_)]);
        keepPlace();
    }
    clip_ = -1;
    owner_.bookEnded();
}

void NarrationController::documentCompleted() {
    // Idle and Paused ignore landings; only a voice playing or waiting goes on.
    if (state_ != State::WaitingForChapter && state_ != State::Playing) return;
    const int spine = owner_.chapterShown();
    const Chapter& shown = chapter(spine);
    // A chapter with no playable overlay, or any chapter after a failure, is handed to the
    // program's own voice from its start.
    if (failed_ || !shown.overlay) {
        player_.stop();
        state_ = State::Idle;
        owner_.readOnWithOwnVoice();
        return;
    }
    // awaited_ is -1 after a jump and never matches, so a jump goes on from the landing below.
    if (state_ == State::WaitingForChapter && awaited_ == spine) {
        playFrom(0);
        return;
    }
    if (state_ == State::Playing && spine == spinePlayed_) {
        // The chapter shown again (reloaded for a new zoom, say): the voice
        // goes on, and the new document gets the highlight.
        if (clip_ >= 0) highlight(shown.ids[static_cast<size_t>(clip_)]);
        return;
    }
    // A jump: on from where it landed.
    const int landed = view_.firstIdFromCaret(shown.ids);
    // No clip at or after the landing: on to the next chapter.
    if (landed < 0) {
        player_.stop();
        spinePlayed_ = spine;
        clip_ = -1;
        chapterFinished();
        return;
    }
    playFrom(landed);
}

void NarrationController::jumpStarted() {
    // Paused or idle, a jump changes nothing here.
    if (!isPlaying()) return;
    player_.stop();
    highlight("");
    state_ = State::WaitingForChapter;
    // -1 marks a jump, so the next documentCompleted plays from where it landed.
    awaited_ = -1;
}

void NarrationController::pause() {
    // While waiting there is no clip to pause on, so the voice just stops.
    if (state_ == State::WaitingForChapter) {
        state_ = State::Idle;
        return;
    }
    if (state_ == State::Playing) pauseOnElement(true);
}

void NarrationController::stopForDialog() {
    // Waiting is dropped; playing pauses quietly, the caret put on the element with no landing
    // spoken.
    if (state_ == State::WaitingForChapter) state_ = State::Idle;
    if (state_ == State::Playing) pauseOnElement(false);
}

void NarrationController::pauseOnElement(bool tell) {
    player_.pause();
    state_ = State::Paused;
    highlight("");
    // The caret and the kept place follow only when the clip belongs to the chapter shown.
    if (clip_ < 0 || spinePlayed_ != owner_.chapterShown()) return;
    const std::string& id = chapter(spinePlayed_).ids[static_cast<size_t>(clip_)];
    if (tell)
        view_.landOnId(id);
    else
        view_.putCaretOn(id);
    keepPlace();
}

void NarrationController::keepPlace() {
    const std::string& id = chapter(spinePlayed_).ids[static_cast<size_t>(clip_)];
    const std::optional<viewer::HtmlView::CaretPlace> caret = view_.caretPlace();
    // A missing caret gives 0, 0, and negative numbers are raised to 0, since decodeListeningPlace
    // refuses negative indices.
    owner_.keepPlace(ListeningPlace{spinePlayed_, caret ? std::max(0, caret->element) : 0,
                                    caret ? std::max(0, caret->character) : 0, id});
}

int NarrationController::clipOf(const Chapter& shown, const ListeningPlace& place) {
    // An empty id, the program's own voice, goes straight to the search by position.
    const auto found = place.id.empty() ? shown.ids.end() : std::find(shown.ids.begin(), shown.ids.end(), place.id);
    if (found != shown.ids.end()) return static_cast<int>(found - shown.ids.begin());
    // A place of the program's own voice, or an element no longer narrated.
    return view_.firstIdFromCaret(shown.ids, viewer::HtmlView::CaretPlace{place.element, place.character});
}

void NarrationController::previousClip() {
    if (state_ != State::Playing || spinePlayed_ != owner_.chapterShown()) return;
    const Chapter& shown = chapter(spinePlayed_);
    // Searches backwards from clip_ - 1; when no clip is found, playFrom(0) restarts the chapter,
    // skipped clips passed over.
    const int target = overlay::playableFrom(*shown.overlay, clip_ - 1, skipping_, false);
    playFrom(target < 0 ? 0 : target);
}

void NarrationController::nextClip() {
    if (state_ != State::Playing || spinePlayed_ != owner_.chapterShown()) return;
    const Chapter& shown = chapter(spinePlayed_);
    const int target = overlay::playableFrom(*shown.overlay, clip_ + 1, skipping_);
    // No playable clip after: the next chapter.
    if (target >= 0) {
        playFrom(target);
        return;
    }
    player_.stop();
    chapterFinished();
}

bool NarrationController::escapeStructure() {
    if (state_ != State::Playing || clip_ < 0 || spinePlayed_ != owner_.chapterShown()) return false;
    // No target: no table, list or figure to leave; a negative one: on to the next chapter.
    const std::optional<int> target = overlay::escapeTarget(*chapter(spinePlayed_).overlay, clip_, skipping_);
    if (!target) return false;
    if (*target >= 0) {
        playFrom(*target);
    } else {
        player_.stop();
        chapterFinished();
    }
    return true;
}

// Each call moves the player's speed one step from where it is.
void NarrationController::faster() { player_.setSpeed(fasterSpeed(player_.speed())); }
void NarrationController::slower() { player_.setSpeed(slowerSpeed(player_.speed())); }

void NarrationController::failed(const std::string& reason) {
    // Handled once; failed_ stays set until the next openBook.
    if (failed_) return;
    failed_ = true;
    state_ = State::Idle;
    highlight("");
    // The message is shown over the book; the reader comes back to the
    // element last played, where the program's own voice goes on.
    if (clip_ >= 0 && spinePlayed_ == owner_.chapterShown())
        view_.putCaretOn(chapter(spinePlayed_).ids[static_cast<size_t>(clip_)]);
    owner_.narrationFailed(failureMessage(reason));
}

std::string NarrationController::elementPlaying() const {
    if (state_ != State::Playing || clip_ < 0) return {};
    // Looks the chapter up in the cache instead of calling chapter(), which may load it and cannot
    // be called from a const method.
    const auto shown = chapters_.find(spinePlayed_);
    return shown == chapters_.end() ? std::string() : shown->second.ids[static_cast<size_t>(clip_)];
}

}  // namespace speech
