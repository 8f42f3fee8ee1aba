// Plays the clips of a recorded voice with GStreamer, one after another,
// and tells on the main loop which clip has just begun to sound, so that
// the text being heard can be shown.
//
// Clips of one file that follow each other without a break (each begins
// where the one before ends) are played as one stretch, with no seek and so
// no gap between them; a clip of another file, or of another part of the
// same file, is reached by loading or seeking. The speed, from 0.5 to 3
// times, keeps the voice's pitch (GStreamer's scaletempo). Sound goes to
// the desktop's default output (autoaudiosink); tests raise the rank of
// GStreamer's silent fakeaudiosink, which keeps time, to hear nothing.
//
// Everything runs on the thread of the GLib main loop the program runs
// (the toolkit's own under wxGTK): the handlers are called from it, never
// from GStreamer's threads.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "epub/smilclock.h"
#include "shell/settings.h"

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace speech {

using epub::Nanoseconds;

struct AudioClip {
    std::string file;  // absolute path of the audio file
    Nanoseconds begin{0};
    std::optional<Nanoseconds> end;  // nothing: to the end of the file
};

inline constexpr double kSlowestSpeed = kSlowestRecordedSpeed / 100.0;
inline constexpr double kFastestSpeed = kFastestRecordedSpeed / 100.0;
// "Più veloce" and "Più lento": a quarter more or less, within the bounds.
double fasterSpeed(double speed);
double slowerSpeed(double speed);

class ClipPlayer {
public:
    ClipPlayer();
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    // A clip (its index in the list) has begun to sound.
    std::function<void(int clip)> onClipStarted;
    // The last clip of the list has ended.
    std::function<void()> onFinished;
    // Playing cannot go on; the reason in Italian, as it completes the
    // sentence "La voce registrata non può essere riprodotta: ..." (see
    // failureMessage). Playing has stopped.
    std::function<void(const std::string& reason)> onFailed;

    // Starts GStreamer and makes the player on a thread of its own, if not
    // yet done, so that neither the caller nor the first play waits the few
    // hundred milliseconds that takes.
    void prepare();
    // Replaces the clips to play; stops what was playing.
    void setClips(std::vector<AudioClip> clips);
    int clipCount() const { return static_cast<int>(clips_.size()); }
    // Plays from the start of this clip on to the end of the list.
    void play(int clip);
    // Holds the sound where it is, in the clip; resume goes on from there.
    void pause();
    void resume();
    // Stops and lets the sound device go.
    void stop();
    // Takes effect at once, also while paused (from resume on).
    void setSpeed(double speed);
    double speed() const { return speed_; }

    // The clip last reported as begun; -1 before any.
    int currentClip() const { return current_; }
    bool isPlaying() const { return phase_ != Phase::Stopped && wantPlaying_; }
    bool isPaused() const { return phase_ != Phase::Stopped && !wantPlaying_; }

private:
    enum class Phase { Stopped, Loading, Seeking, Running };
    struct Parts {
        GstElement* playbin = nullptr;
        GstElement* audioSink = nullptr;  // the playbin's
        std::string failure;
    };
    // GStreamer started and the playbin made: the slow part, which prepare
    // does on a thread of its own.
    static Parts makeParts();

    bool ensurePipeline();
    void startStretch(int first);
    void seekStretch(Nanoseconds from);
    int stretchEnd(int first) const;
    void scheduleTick(int milliseconds);
    void cancelTick();
    void tick();
    void fail(const std::string& reason);
    bool outputIsSilentStandIn() const;
    static int onBusMessage(GstBus* bus, GstMessage* message, void* self);
    static int onTick(void* self);
    void handle(GstMessage* message);

    GstElement* playbin_ = nullptr;
    GstElement* audioSink_ = nullptr;  // the playbin's, to see what output it found
    std::future<Parts> preparing_;
    unsigned busWatch_ = 0;
    unsigned tick_ = 0;
    std::vector<AudioClip> clips_;
    std::string uri_;  // of the file loaded
    int first_ = -1, last_ = -1;  // the stretch being played
    int current_ = -1;
    Phase phase_ = Phase::Stopped;
    bool wantPlaying_ = false;
    bool speedChanged_ = false;  // during a seek or a pause: to apply after it
    double speed_ = 1.0;
    std::string missingPlugin_;  // what a decoder missing was asked for
};

// "La voce registrata non può essere riprodotta: <reason>."
std::string failureMessage(const std::string& reason);

}  // namespace speech
