/*
 * Plays a list of audio clips through one GStreamer playbin and reports each clip as it begins to
 * sound. play makes or takes the prepared pipeline, groups the clips that follow on in one file
 * into a stretch, and either loads the file (phase Loading) or seeks in it (phase Seeking). The
 * bus watch's handle moves on: a finished preroll seeks, a finished seek plays, and end of stream
 * starts the next stretch or finishes. While running, one-shot ticks timed to the next clip's
 * start call onClipStarted. phase_, wantPlaying_ and speedChanged_ carry pause and speed requests
 * across loads and seeks.
 */
#include "speech/clipplayer.h"

#include <algorithm>
#include <cmath>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include "platform/fileurl.h"

namespace speech {
namespace {

// playbin's flags: audio alone (a picture in an MP3 would otherwise open a
// video window), its volume done in software.
constexpr guint kAudioOnly = (1 << 1) | (1 << 4);
// A clip begins when the position is this close to its start: the ticks are
// timed to fall on it, and a tick a little early must not wait a round.
constexpr std::int64_t kEarly = 3'000'000;
// The longest a tick waits while a clip plays, so that nothing stays
// unreported if the time reported runs ahead of the clock the tick uses.
constexpr int kLongestTick = 250;

// The part after the last slash, or the whole path when there is none: "/a/b/c.mp3" gives "c.mp3".
std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A function-local static is initialised once even when makeParts on the preparing thread and the
// main thread call this together; empty means GStreamer started, and a failure is remembered, so
// later calls return it without trying again.
std::string initialised() {
    static const std::string failure = [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            std::string why = error ? error->message : "";
            if (error) g_error_free(error);
            return "GStreamer non si avvia (" + why + ")";
        }
        gst_pb_utils_init();
        return std::string();
    }();
    return failure;
}

}  // namespace

// To the next quarter up or down; a speed between quarters goes to the
// nearer one that way.
double fasterSpeed(double speed) { return std::min(kFastestSpeed, (std::floor(speed * 4 + 1e-9) + 1) / 4); }
// The 1e-9 keeps a speed that is already a quarter from being taken as just below or above it: at
// 1.25, faster gives floor(5)+1 = 6, so 1.5, and slower gives ceil(5)-1 = 4, so 1.0; at 1.1,
// faster gives 1.25 and slower 1.0.
double slowerSpeed(double speed) { return std::max(kSlowestSpeed, (std::ceil(speed * 4 - 1e-9) - 1) / 4); }

std::string failureMessage(const std::string& reason) {
    return "La voce registrata non può essere riprodotta: " + reason + ".";
}

ClipPlayer::ClipPlayer() = default;

ClipPlayer::~ClipPlayer() {
    // A preparation still under way is waited for, and its playbin released, since ensurePipeline
    // never took it.
    if (preparing_.valid() && !playbin_) {
        const Parts parts = preparing_.get();
        if (parts.playbin) gst_object_unref(parts.playbin);
    }
    // The tick and the bus watch are removed before the playbin goes, as both call back with this
    // player.
    cancelTick();
    if (busWatch_) g_source_remove(busWatch_);
    if (playbin_) {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }
}

// Static and touching no member, so it can run on the preparing thread; on success failure stays
// empty.
ClipPlayer::Parts ClipPlayer::makeParts() {
    Parts parts;
    parts.failure = initialised();
    if (!parts.failure.empty()) return parts;
    parts.playbin = gst_element_factory_make("playbin", nullptr);
    if (!parts.playbin) {
        parts.failure = "manca il componente playbin di GStreamer";
        return parts;
    }
    // Sinks the floating reference, so the Parts hold one plain reference that the destructor or
    // ensurePipeline's playbin_ releases.
    gst_object_ref_sink(parts.playbin);
    g_object_set(parts.playbin, "flags", kAudioOnly, nullptr);
    // Our own automatic output, to tell afterwards whether it found a device.
    if ((parts.audioSink = gst_element_factory_make("autoaudiosink", nullptr)))
        g_object_set(parts.playbin, "audio-sink", parts.audioSink, nullptr);
    // Without scaletempo the playbin runs with no audio filter.
    if (GstElement* tempo = gst_element_factory_make("scaletempo", nullptr))
        g_object_set(parts.playbin, "audio-filter", tempo, nullptr);
    return parts;
}

void ClipPlayer::prepare() {
    // Starts at most one thread: nothing is done once the pipeline exists or while a preparation
    // is pending.
    if (!playbin_ && !preparing_.valid()) preparing_ = std::async(std::launch::async, &ClipPlayer::makeParts);
}

bool ClipPlayer::ensurePipeline() {
    if (playbin_) return true;
    // get waits for a preparation not yet done and leaves preparing_ spent, so after a failure the
    // next play calls makeParts here on the main thread.
    Parts parts = preparing_.valid() ? preparing_.get() : makeParts();
    if (!parts.failure.empty()) {
        fail(parts.failure);
        return false;
    }
    playbin_ = parts.playbin;
    audioSink_ = parts.audioSink;
    // Its messages come to the main loop's thread.
    GstBus* bus = gst_element_get_bus(playbin_);
    // The watch calls onBusMessage with this player for every message, from the main loop.
    busWatch_ = gst_bus_add_watch(bus, reinterpret_cast<GstBusFunc>(&ClipPlayer::onBusMessage), this);
    gst_object_unref(bus);
    return true;
}

void ClipPlayer::setClips(std::vector<AudioClip> clips) {
    // Stopping first matters because first_, last_ and current_ index the old list.
    stop();
    clips_ = std::move(clips);
}

// Clips (f, 0–5 s), (f, 5–8 s), (f, 9 s–) from 0 give 1: the second begins where the first ends,
// the third does not. A clip with no end also ends its stretch.
int ClipPlayer::stretchEnd(int first) const {
    int last = first;
    while (last + 1 < clipCount()) {
        const AudioClip& now = clips_[static_cast<size_t>(last)];
        const AudioClip& next = clips_[static_cast<size_t>(last) + 1];
        if (next.file != now.file || !now.end || next.begin != *now.end) break;
        ++last;
    }
    return last;
}

void ClipPlayer::play(int clip) {
    // current_ is reset so the first tick reports the clip even if it was the last one reported.
    if (clip < 0 || clip >= clipCount() || !ensurePipeline()) return;
    wantPlaying_ = true;
    speedChanged_ = false;
    current_ = -1;
    startStretch(clip);
}

void ClipPlayer::startStretch(int first) {
    cancelTick();
    speedChanged_ = false;  // its seek takes the speed as it is
    first_ = first;
    last_ = stretchEnd(first);
    const std::string uri = fileurl::fileUrlFromPath(clips_[static_cast<size_t>(first)].file);
    // stop clears uri_ and sets the playbin to NULL, so after it even the same file is loaded
    // again; a file already prerolled is only sought in.
    if (uri != uri_ || phase_ == Phase::Stopped) {
        // A new file is prerolled before it can be sought in.
        gst_element_set_state(playbin_, GST_STATE_READY);
        g_object_set(playbin_, "uri", uri.c_str(), nullptr);
        uri_ = uri;
        phase_ = Phase::Loading;
        missingPlugin_.clear();
        // Going to PAUSED prerolls asynchronously; its ASYNC_DONE reaches handle, which then seeks
        // to the stretch's start.
        if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            // The error that says why is on the bus already.
            GstBus* bus = gst_element_get_bus(playbin_);
            // Popping the error takes it off the bus, so the watch does not handle it a second
            // time.
            GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
            gst_object_unref(bus);
            if (error) {
                handle(error);
                gst_message_unref(error);
            } else {
                fail("il file audio " + fileName(clips_[static_cast<size_t>(first)].file) + " non si può aprire");
            }
        }
        return;
    }
    seekStretch(clips_[static_cast<size_t>(first)].begin);
}

// A flushing, accurate seek with speed_ as its rate, stopping at the last clip's end so the stream
// ends where the stretch does, or at the file's end when that clip has none. Its ASYNC_DONE
// finishes the Seeking phase.
void ClipPlayer::seekStretch(Nanoseconds from) {
    const AudioClip& last = clips_[static_cast<size_t>(last_)];
    phase_ = Phase::Seeking;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(playbin_, speed_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, from.count(),
                          last.end ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                          last.end ? last.end->count() : static_cast<gint64>(GST_CLOCK_TIME_NONE)))
        fail("il file audio " + fileName(last.file) + " non permette di spostarsi al punto da leggere");
}

void ClipPlayer::pause() {
    // During a load or seek only wantPlaying_ is cleared; the ASYNC_DONE of the seek then leaves
    // the playbin paused.
    if (phase_ == Phase::Stopped || !wantPlaying_) return;
    wantPlaying_ = false;
    cancelTick();
    if (phase_ == Phase::Running) gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

void ClipPlayer::resume() {
    if (phase_ == Phase::Stopped || wantPlaying_) return;
    wantPlaying_ = true;
    if (phase_ != Phase::Running) return;  // the load or seek under way goes on to playing
    // A speed set during the pause is applied by seeking from the held position at the new rate.
    if (speedChanged_) {
        speedChanged_ = false;
        gint64 position = 0;
        if (gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) {
            seekStretch(Nanoseconds(position));
            return;
        }
    }
    gst_element_set_state(playbin_, GST_STATE_PLAYING);
}

void ClipPlayer::stop() {
    cancelTick();
    // The NULL state lets the output device go; clearing uri_ makes the next start load its file
    // afresh.
    if (playbin_) gst_element_set_state(playbin_, GST_STATE_NULL);
    phase_ = Phase::Stopped;
    wantPlaying_ = false;
    current_ = -1;
    first_ = last_ = -1;
    uri_.clear();
}

void ClipPlayer::setSpeed(double speed) {
    speed = std::clamp(speed, kSlowestSpeed, kFastestSpeed);
    if (speed == speed_) return;
    speed_ = speed;
    if (phase_ == Phase::Stopped || phase_ == Phase::Loading) return;  // the load's seek takes the new speed
    // During a seek or a pause the current seek's rate stays; the flag makes the end of the seek,
    // or resume, seek again.
    if (phase_ == Phase::Seeking || !wantPlaying_) {
        // Once the seek under way is done, or on resume.
        speedChanged_ = true;
        return;
    }
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) return;
    // Playing: a new seek from where the sound is, at the new rate; the phase returns to Running
    // at its ASYNC_DONE.
    cancelTick();
    seekStretch(Nanoseconds(position));
}

void ClipPlayer::scheduleTick(int milliseconds) {
    cancelTick();
    // At high priority so a tick is not held back by busier sources; never under 1 ms.
    tick_ = g_timeout_add_full(G_PRIORITY_HIGH, static_cast<guint>(std::max(milliseconds, 1)),
                               &ClipPlayer::onTick, this, nullptr);
}

void ClipPlayer::cancelTick() {
    if (tick_) g_source_remove(tick_);
    tick_ = 0;
}

// tick_ is cleared first so a tick scheduled inside tick is not removed at once; returning REMOVE
// makes each tick fire once.
int ClipPlayer::onTick(void* self) {
    auto* player = static_cast<ClipPlayer*>(self);
    player->tick_ = 0;
    player->tick();
    return G_SOURCE_REMOVE;
}

void ClipPlayer::tick() {
    if (phase_ != Phase::Running || !wantPlaying_) return;
    gint64 position = 0;
    // The position is not known yet: looked for again in 10 ms.
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) {
        scheduleTick(10);
        return;
    }
    // The clip of the stretch the sound is in.
    int now = first_;
    while (now < last_ && clips_[static_cast<size_t>(now) + 1].begin.count() <= position + kEarly) ++now;
    // With clips at 0, 2 s and 5 s and the position at 1.998 s, kEarly (3 ms) makes clip 1 already
    // the one reported.
    if (now != current_) {
        current_ = now;
        if (onClipStarted) onClipStarted(now);
        // The handler may have stopped or changed what plays.
        if (phase_ != Phase::Running || !wantPlaying_) return;
    }
    if (current_ >= last_) return;  // the end of the stretch comes as its end of stream
    // Stream time goes speed_ times faster than the clock: the next clip 0.5 s ahead at speed 2
    // gives 500,000,000 / 2 / 1e6 = 250 ms.
    const double wait = (clips_[static_cast<size_t>(current_) + 1].begin.count() - position) / speed_ / 1e6;
    scheduleTick(std::min(kLongestTick, static_cast<int>(std::lround(wait))));
}

// Checked once the first file has prerolled, when autoaudiosink has chosen its output: any direct
// child made by the fakesink factory counts.
bool ClipPlayer::outputIsSilentStandIn() const {
    // autoaudiosink that finds no device plays into a fakesink of its own
    // and only warns: the reader would hear nothing and be told nothing.
    if (!audioSink_ || !GST_IS_BIN(audioSink_)) return false;
    bool standIn = false;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(audioSink_));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        if (factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fakesink") == 0)
            standIn = true;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return standIn;
}

void ClipPlayer::fail(const std::string& reason) {
    // Stopped before the handler, which so sees a stopped player and may start another.
    stop();
    if (onFailed) onFailed(reason);
}

int ClipPlayer::onBusMessage(GstBus*, GstMessage* message, void* self) {
    static_cast<ClipPlayer*>(self)->handle(message);
    // CONTINUE keeps the watch for the next message.
    return G_SOURCE_CONTINUE;
}

void ClipPlayer::handle(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT:
            // A missing-plugin message comes before the error it causes; kept, and cleared at each
            // load, so the error's reason can name the decoder.
            if (gst_is_missing_plugin_message(message)) {
                gchar* description = gst_missing_plugin_message_get_description(message);
                if (description) missingPlugin_ = description;
                g_free(description);
            }
            break;
        case GST_MESSAGE_ERROR: {
            // An error arriving after stop is dropped: nothing plays to fail.
            if (phase_ == Phase::Stopped) break;
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            const std::string file = first_ >= 0 ? fileName(clips_[static_cast<size_t>(first_)].file) : std::string();
            std::string reason;
            // A missing decoder is tested first, then a file not found or unreadable, then other
            // resource errors, taken as the output, then stream errors.
            if (!missingPlugin_.empty() || (error && (g_error_matches(error, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN) ||
                                                      g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND)))) {
                reason = "manca il decodificatore per il formato del file audio " + file;
                if (!missingPlugin_.empty()) reason += " (" + missingPlugin_ + ")";
            } else if (error && error->domain == GST_RESOURCE_ERROR &&
                       (error->code == GST_RESOURCE_ERROR_NOT_FOUND || error->code == GST_RESOURCE_ERROR_OPEN_READ)) {
                reason = "il file audio " + file + " non si può aprire";
            } else if (error && error->domain == GST_RESOURCE_ERROR) {
                reason = "l'uscita audio non è disponibile (" + std::string(error->message) + ")";
            } else if (error && error->domain == GST_STREAM_ERROR) {
                reason = "il file audio " + file + " è danneggiato o di un formato sconosciuto";
            } else {
                reason = error ? error->message : "errore sconosciuto";
            }
            if (error) g_error_free(error);
            fail(reason);
            break;
        }
        case GST_MESSAGE_ASYNC_DONE:
            // Only the playbin's own ASYNC_DONE, not one from an element inside it.
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin_)) break;
            if (phase_ == Phase::Loading) {
                if (outputIsSilentStandIn()) {
                    fail("nessuna uscita audio disponibile");
                    break;
                }
                // Preroll of a new file done: the seek to the stretch's start follows.
                seekStretch(clips_[static_cast<size_t>(first_)].begin);
            } else if (phase_ == Phase::Seeking) {
                phase_ = Phase::Running;
                if (!wantPlaying_) break;
                gint64 position = 0;
                // A speed changed during the seek: one more seek at the new rate, from where it
                // is.
                if (speedChanged_ && gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) {
                    speedChanged_ = false;
                    seekStretch(Nanoseconds(position));
                    break;
                }
                GstState state = GST_STATE_NULL;
                // A zero timeout reads the state without waiting. Already playing, no state change
                // follows to start ticking, so tick is called here; otherwise going to PLAYING
                // brings a STATE_CHANGED that does.
                gst_element_get_state(playbin_, &state, nullptr, 0);
                if (state == GST_STATE_PLAYING) tick();
                else gst_element_set_state(playbin_, GST_STATE_PLAYING);
            }
            break;
        case GST_MESSAGE_STATE_CHANGED: {
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin_)) break;
            GstState old = GST_STATE_NULL, now = GST_STATE_NULL;
            gst_message_parse_state_changed(message, &old, &now, nullptr);
            // Ticks start once the sound really plays, and only when not paused meanwhile.
            if (now == GST_STATE_PLAYING && phase_ == Phase::Running && wantPlaying_) tick();
            break;
        }
        case GST_MESSAGE_EOS:
            if (phase_ != Phase::Running) break;
            // Reported before moving on, since onClipStarted may stop or replace what plays.
            if (current_ < last_ && onClipStarted) {
                // A clip too short for a tick to fall in it was still heard.
                current_ = last_;
                onClipStarted(last_);
                if (phase_ != Phase::Running) break;
            }
            // The next clip lies in another file or elsewhere in this one: loaded or sought as a
            // new stretch.
            if (last_ + 1 < clipCount()) {
                startStretch(last_ + 1);
            } else {
                stop();
                if (onFinished) onFinished();
            }
            break;
        default: break;
    }
}

}  // namespace speech
