// The recorded voice of a book with media overlays, played in step with
// its text: the reading window's "Ascolta" commands for chapters that have
// one. The element being played carries the reader's highlight (and the
// book's own media:active-class) and is kept in view; the caret and the
// focus do not move while it plays, so that the screen reader stays quiet.
//
// How speech::Listening (speech/listening_ui.h) uses it for the reading
// window:
// - openBook when a book is opened, closeBook (before the reading position
//   is saved) when it is closed;
// - hasRecordedVoice(spine) tells F8 which voice to use: false for a chapter
//   without overlay, or whose overlay cannot be played, and for every
//   chapter after a failure: the program's own voice reads those;
// - start() is F8: it plays from where listening stopped when given (in the
//   very clip, when the voice was paused there), else from the clip of the
//   caret's element; pause() is F8 while playing (the caret on the element
//   heard last, which the screen reader then speaks, and the place given to
//   the owner); stopForDialog() pauses without a word;
// - previousClip/nextClip ("Frase precedente/successiva"), faster/slower
//   ("Più veloce/Più lento") and escapeStructure ("Esci dalla struttura")
//   act while it plays;
// - jumpStarted() is called for every jump asked for (the tree, F6/F7, Vai
//   a pagina, Vai a pagina stampata, a link, a bookmark, Torna indietro),
//   also one inside the chapter shown: while the voice plays, it falls
//   silent until the landing;
// - documentCompleted() is called once every document shown has landed
//   (also after a jump inside the document shown, and after a reload): a
//   chapter that the narration asked for (NarrationOwner::showChapter) is
//   played from its first clip, after a jump the voice goes on from the
//   first clip at or after the landing, and the chapter playing shown again
//   (a reload for a new zoom) only gets its highlight back while the voice
//   goes on.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "epub/package.h"
#include "speech/clipplayer.h"
#include "speech/listeningplace.h"
#include "speech/overlay.h"

namespace viewer { class HtmlView; }

namespace speech {

// What the reading window does for the narration.
class NarrationOwner {
public:
    virtual ~NarrationOwner() = default;
    // The spine index of the chapter shown.
    virtual int chapterShown() const = 0;
    // Shows this chapter at its start, with no landing spoken (the voice
    // goes on in it); documentCompleted follows. False when there is no
    // such chapter: the book has ended.
    virtual bool showChapter(int spine) = 0;
    // The chapter shown has no recorded voice that can be played: the
    // program's own voice reads on from its start.
    virtual void readOnWithOwnVoice() = 0;
    // The last clip of the book has been played.
    virtual void bookEnded() = 0;
    // The recorded voice cannot be played (no sound device, a decoder
    // missing): the whole Italian message, said once; the caret stands on
    // the element last played. The program's own voice takes over.
    virtual void narrationFailed(const std::string& message) = 0;
    // The voice paused or stopped on the element with this id (the caret
    // on it, at the place given).
    virtual void keepPlace(const ListeningPlace& place) = 0;
};

class NarrationController {
public:
    NarrationController(viewer::HtmlView& view, NarrationOwner& owner);
    ~NarrationController();

    // The book opened: its folders, spine hrefs and media overlays
    // (epub::readMediaOverlays).
    void openBook(const std::string& bookFolder, const std::string& packageFolder,
                  std::vector<std::string> spineHrefs, epub::MediaOverlays overlays);
    // Stops; while playing, the caret goes on the element heard last without
    // a word (the reading position saved after it is there too) and the
    // place to the owner.
    void closeBook();

    bool hasRecordedVoice(int spine);
    // Plays the chapter shown, from `from` when given (the clip of its
    // element, else the first at or after its place), else from the caret.
    void start(const std::optional<ListeningPlace>& from = std::nullopt);
    void pause();
    void stopForDialog();
    bool isPlaying() const { return state_ == State::Playing || state_ == State::WaitingForChapter; }
    bool isPaused() const { return state_ == State::Paused; }

    void previousClip();
    void nextClip();
    void faster();
    void slower();
    double speed() const { return player_.speed(); }
    void setSpeed(double speed) { player_.setSpeed(speed); }
    // False when the clip played is in no table, list or figure.
    bool escapeStructure();
    // The voice settings' choice of page numbers and notes; from the next
    // clip chosen on.
    void setSkipping(overlay::Skipping skipping) { skipping_ = skipping; }

    void documentCompleted();
    void jumpStarted();

    // The element being played (its id) in the chapter shown; empty when
    // nothing plays.
    std::string elementPlaying() const;

private:
    enum class State { Idle, Playing, Paused, WaitingForChapter };
    struct Chapter {
        std::optional<overlay::Overlay> overlay;
        std::vector<std::string> ids;  // of its clips, in order
    };

    const Chapter& chapter(int spine);
    // Plays the chapter shown from this clip of its overlay (skipped clips
    // passed over); on to the next chapter when none is left.
    void playFrom(int clip);
    void goOnInChapter(int spine);
    void clipStarted(int playerIndex);
    void chapterFinished();
    void failed(const std::string& reason);
    // Pauses on the element heard last, the caret on it (the screen reader
    // told when `tell`), and gives the place to the owner.
    void pauseOnElement(bool tell);
    void keepPlace();
    void highlight(const std::string& id);
    // The clip of the kept place in the chapter shown: by its element's id,
    // else the first at or after its place; -1 when none.
    int clipOf(const Chapter& shown, const ListeningPlace& place);

    viewer::HtmlView& view_;
    NarrationOwner& owner_;
    ClipPlayer player_;
    overlay::Skipping skipping_;
    State state_ = State::Idle;
    bool failed_ = false;
    bool book_ = false;
    std::string bookFolder_, packageFolder_;
    std::vector<std::string> spine_;
    epub::MediaOverlays overlays_;
    std::map<int, Chapter> chapters_;
    int spinePlayed_ = -1;              // the chapter the player holds
    std::vector<int> playable_;         // player index -> clip of the overlay
    int clip_ = -1;                     // the clip heard last, in the overlay
    int awaited_ = -1;                  // WaitingForChapter: the chapter asked for, -1 for a jump
};

}  // namespace speech
