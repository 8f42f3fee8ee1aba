// The player of recorded voices, on WAV files the tests write, through
// GStreamer's silent fakeaudiosink, which keeps time as a sound card does.
// The clips' start reports are timed against the clock: each must come
// within 100 ms of the moment its clip is due.
#include <gtest/gtest.h>

#include <glib.h>
#include <gst/gst.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "books.h"
#include "speech/clipplayer.h"
#include "testfolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using epub::Nanoseconds;
using speech::AudioClip;
using speech::ClipPlayer;

constexpr Nanoseconds ms(long long n) { return Nanoseconds(n * 1'000'000); }
constexpr double kTolerance = 100;  // milliseconds

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the main loop, as the program's runs, until done() or the timeout.
bool runUntil(const std::function<bool()>& done, double timeoutMs = 15000) {
    const auto start = Clock::now();
    // A wake-up now and then, so that the loop may block between events.
    const guint wake = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && millisecondsSince(start) < timeoutMs) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(wake);
    return done();
}

struct Report {
    int clip;
    double at;  // ms since play()
};

class ClipPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fixture::useSilentAudioOutput();
        gst_init(nullptr, nullptr);
    }

    void SetUp() override {
        player_.onClipStarted = [this](int clip) { reports_.push_back({clip, millisecondsSince(start_)}); };
        player_.onFinished = [this] { finished_ = true; };
        player_.onFailed = [this](const std::string& reason) { failures_.push_back(reason); };
    }

    // A WAV of this length in the test folder.
    std::string audio(const std::string& name, int milliseconds) {
        const std::string path = folder_ / name;
        writeFile(path, fixture::wavFile(milliseconds));
        return path;
    }

    void play(int from = 0) {
        reports_.clear();
        finished_ = false;
        start_ = Clock::now();
        player_.play(from);
    }

    TestFolder folder_;
    ClipPlayer player_;
    std::vector<Report> reports_;
    std::vector<std::string> failures_;
    bool finished_ = false;
    Clock::time_point start_;
};

// Clips of one file back to back, clips of a second file, a clip further
// on in the first (the file loaded again) and one a little after it
// (reached by a seek): each reported once, in
// order, and within the stretch of one file each at its time.
TEST_F(ClipPlayerTest, ClipsPlayInOrderEachReportedAsItBegins) {
    const std::string a = audio("a.wav", 3000), b = audio("b.wav", 1000);
    player_.setClips({{a, ms(0), ms(400)},
                      {a, ms(400), ms(800)},
                      {a, ms(800), ms(1300)},
                      {b, ms(0), ms(300)},
                      {b, ms(300), std::nullopt},  // to the end of b: 700 ms
                      {a, ms(2500), ms(2800)},
                      {a, ms(2900), ms(3000)}});  // 100 ms of a left out: a seek in the file loaded
    play();
    ASSERT_TRUE(runUntil([&] { return finished_ || !failures_.empty(); })) << reports_.size();
    ASSERT_TRUE(failures_.empty()) << failures_.front();
    ASSERT_EQ(reports_.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reports_[static_cast<size_t>(i)].clip, i);
    // Within a stretch, each start at its offset from the stretch's first.
    const std::pair<int, double> due[] = {{1, 400}, {2, 800}};
    for (const auto& [clip, offset] : due)
        EXPECT_NEAR(reports_[static_cast<size_t>(clip)].at - reports_[0].at, offset, kTolerance) << clip;
    EXPECT_NEAR(reports_[4].at - reports_[3].at, 300, kTolerance);
    // Each stretch plays out whole before the next begins.
    EXPECT_GE(reports_[3].at - reports_[2].at, 500 - kTolerance);
    EXPECT_GE(reports_[5].at - reports_[4].at, 700 - kTolerance);
    // What lies between two clips of a file is not heard.
    EXPECT_NEAR(reports_[6].at - reports_[5].at, 300, kTolerance);
    EXPECT_EQ(player_.currentClip(), -1);  // stopped at the end
}

// Encodes a WAV file with a GStreamer pipeline ending in `encoder`; false
// when it cannot.
bool encode(const std::string& wav, const std::string& out, const std::string& encoder) {
    const std::string description = "filesrc location=\"" + wav + "\" ! wavparse ! audioconvert ! audioresample ! " +
                                    encoder + " ! filesink location=\"" + out + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) g_error_free(error);
    if (!pipeline) return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end) gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}

// The formats books are made with: MP3 and AAC in MP4, each clip at its time.
TEST_F(ClipPlayerTest, MP3AndAACPlay) {
    const std::string wav = audio("voce.wav", 2000);
    const std::pair<const char*, const char*> formats[] = {
        {"voce.mp3", "lamemp3enc"},
        {"voce.m4a", "avenc_aac ! mp4mux"},
    };
    for (const auto& [name, encoder] : formats) {
        const std::string file = folder_ / name;
        ASSERT_TRUE(encode(wav, file, encoder)) << name;
        player_.setClips({{file, ms(200), ms(700)}, {file, ms(700), ms(1200)}, {file, ms(1200), ms(1500)}});
        play();
        ASSERT_TRUE(runUntil([&] { return finished_ || !failures_.empty(); })) << name;
        ASSERT_TRUE(failures_.empty()) << name << ": " << failures_.front();
        ASSERT_EQ(reports_.size(), 3u) << name;
        EXPECT_NEAR(reports_[1].at - reports_[0].at, 500, kTolerance) << name;
        EXPECT_NEAR(reports_[2].at - reports_[0].at, 1000, kTolerance) << name;
    }
}

TEST_F(ClipPlayerTest, PlayingStartsAtTheClipAskedFor) {
    const std::string a = audio("a.wav", 2000);
    player_.setClips({{a, ms(0), ms(500)}, {a, ms(500), ms(1000)}, {a, ms(1000), ms(1400)}});
    play(1);
    ASSERT_TRUE(runUntil([&] { return finished_; }));
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].clip, 1);
    EXPECT_EQ(reports_[1].clip, 2);
    EXPECT_NEAR(reports_[1].at - reports_[0].at, 500, kTolerance);
}

TEST_F(ClipPlayerTest, PauseAndResumeStayInTheClip) {
    const std::string a = audio("a.wav", 3000);
    player_.setClips({{a, ms(0), ms(500)}, {a, ms(500), ms(1400)}, {a, ms(1400), ms(1800)}});
    play();
    ASSERT_TRUE(runUntil([&] { return reports_.size() == 2; }));
    const double clip1 = reports_[1].at;
    // 300 ms into the second clip of 900 ms.
    runUntil([] { return false; }, 300);
    player_.pause();
    EXPECT_TRUE(player_.isPaused());
    const double paused = millisecondsSince(start_);
    runUntil([] { return false; }, 1200);
    EXPECT_EQ(reports_.size(), 2u) << "a clip began while paused";
    EXPECT_EQ(player_.currentClip(), 1);
    const double resumed = millisecondsSince(start_);
    player_.resume();
    ASSERT_TRUE(runUntil([&] { return reports_.size() == 3; }));
    EXPECT_FALSE(finished_);
    // What was left of the clip, and no more: not the clip again from its start.
    EXPECT_NEAR(reports_[2].at - resumed, 900 - (paused - clip1), kTolerance);
    ASSERT_TRUE(runUntil([&] { return finished_; }));
}

TEST_F(ClipPlayerTest, TheSpeedShortensOrLengthensEveryClip) {
    const std::string a = audio("a.wav", 2000);
    for (const double speed : {0.5, 2.0, 3.0}) {
        player_.setClips({{a, ms(0), ms(300)}, {a, ms(300), ms(900)}, {a, ms(900), ms(1200)}});
        player_.setSpeed(speed);
        play();
        ASSERT_TRUE(runUntil([&] { return finished_; })) << speed;
        ASSERT_EQ(reports_.size(), 3u) << speed;
        EXPECT_NEAR(reports_[1].at - reports_[0].at, 300 / speed, kTolerance) << speed;
        EXPECT_NEAR(reports_[2].at - reports_[0].at, 900 / speed, kTolerance) << speed;
    }
    // Changed while playing: the rest of the clip at the new speed.
    player_.setClips({{a, ms(0), ms(200)}, {a, ms(200), ms(1400)}, {a, ms(1400), ms(1600)}});
    player_.setSpeed(1.0);
    play();
    ASSERT_TRUE(runUntil([&] { return reports_.size() == 2; }));
    const double changed = millisecondsSince(start_);
    const double heard = changed - reports_[1].at;
    // Twice in a row: the second comes while the first one's seek is under way.
    player_.setSpeed(1.5);
    player_.setSpeed(2.0);
    EXPECT_EQ(player_.speed(), 2.0);
    ASSERT_TRUE(runUntil([&] { return reports_.size() == 3; }));
    EXPECT_NEAR(reports_[2].at - changed, (1200 - heard) / 2, kTolerance);
    player_.stop();
}

TEST(NarrationSpeed, StepsOfAQuarterWithinHalfAndThreeTimes) {
    const std::tuple<double, double, double> cases[] = {
        // speed, faster, slower
        {1.0, 1.25, 0.75}, {0.5, 0.75, 0.5}, {0.75, 1.0, 0.5}, {2.75, 3.0, 2.5},
        {3.0, 3.0, 2.75},  {1.1, 1.25, 1.0},  // off the steps: to the next step each way
    };
    for (const auto& [speed, faster, slower] : cases) {
        EXPECT_EQ(speech::fasterSpeed(speed), faster) << speed;
        EXPECT_EQ(speech::slowerSpeed(speed), slower) << speed;
    }
}

// Features ranked out of GStreamer's choice for as long as the object
// lives, as a machine without them would be.
class RankedOut {
public:
    explicit RankedOut(GList* factories) {
        for (GList* f = factories; f; f = f->next) {
            auto* feature = GST_PLUGIN_FEATURE(gst_object_ref(f->data));
            kept_.emplace_back(feature, gst_plugin_feature_get_rank(feature));
            gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
        }
        gst_plugin_feature_list_free(factories);
    }
    ~RankedOut() {
        for (const auto& [feature, rank] : kept_) {
            gst_plugin_feature_set_rank(feature, rank);
            gst_object_unref(feature);
        }
    }

private:
    std::vector<std::pair<GstPluginFeature*, guint>> kept_;
};

GList* featureNamed(const char* name) {
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), name);
    GList* list = feature ? g_list_append(nullptr, gst_object_ref(feature)) : nullptr;
    if (feature) gst_object_unref(feature);
    return list;
}

// A file GStreamer cannot read, one whose decoder is not installed, or no
// sound device: the reader is told why in Italian, and playing stops.
TEST_F(ClipPlayerTest, AFailureIsToldInItalian) {
    const std::string a = audio("a.wav", 1000);
    const std::string garbage = folder_ / "rotto.wav";
    writeFile(garbage, std::string(4000, 'x'));
    struct Case {
        const char* what;
        std::string file;
        std::function<GList*()> rankedOut;
        std::string reason;
    };
    const Case cases[] = {
        {"no decoder", a, [] { return featureNamed("wavparse"); },
         "manca il decodificatore per il formato del file audio a.wav"},
        {"missing file", folder_ / "assente.wav", nullptr, "il file audio assente.wav non si può aprire"},
        {"no audio in it", garbage, nullptr, "il file audio rotto.wav è danneggiato o di un formato sconosciuto"},
        {"no sound device", a,
         [] {
             return gst_element_factory_list_get_elements(
                 GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_NONE);
         },
         "nessuna uscita audio disponibile"},
    };
    for (const Case& c : cases) {
        const RankedOut missing(c.rankedOut ? c.rankedOut() : nullptr);
        failures_.clear();
        player_.setClips({{c.file, ms(0), ms(500)}});
        play();
        EXPECT_TRUE(runUntil([&] { return !failures_.empty(); })) << c.what;
        ASSERT_EQ(failures_.size(), 1u) << c.what;
        EXPECT_EQ(failures_[0].substr(0, c.reason.size()), c.reason) << c.what;
        EXPECT_FALSE(player_.isPlaying()) << c.what;
        EXPECT_TRUE(reports_.empty()) << c.what;
    }
    EXPECT_EQ(speech::failureMessage("nessuna uscita audio disponibile"),
              "La voce registrata non può essere riprodotta: nessuna uscita audio disponibile.");
}

}  // namespace
