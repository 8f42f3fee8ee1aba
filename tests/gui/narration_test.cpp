// The recorded voice against a real WebKit view and GStreamer's silent
// fakeaudiosink (which keeps time as a sound card does), on books the tests
// build with WAV audio: what the reader sees highlighted while it plays,
// and where the caret and the kept place are after a pause.
#include "harness.h"

#include "books.h"
#include "epub/chapterprep.h"
#include "epub/package.h"
#include "platform/colours.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "shell/program_ui.h"  // completes the harness's program type
#include "speech/narration_ui.h"
#include "speech/listeningplace.h"
#include "viewer/htmlview_ui.h"

#include <gst/gst.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/frame.h>

namespace fs = std::filesystem;
using viewer::HtmlView;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClip = 400;           // milliseconds of every clip
constexpr double kTolerance = 100;  // milliseconds

// What the reading window does for the narration, written down as it happens.
struct Owner : speech::NarrationOwner {
    HtmlView* view = nullptr;
    std::string packageFolder;
    std::vector<std::string> spine;
    int shown = 0;
    std::string landOn;  // the id the next completion lands on; empty: the first text
    std::vector<std::string> events;

    int chapterShown() const override { return shown; }
    bool showChapter(int s) override {
        if (s >= static_cast<int>(spine.size())) return false;
        events.push_back("capitolo " + std::to_string(s + 1));
        show(s, {});
        return true;
    }
    void readOnWithOwnVoice() override { events.push_back("voce del programma"); }
    void bookEnded() override { events.push_back("fine"); }
    void narrationFailed(const std::string& message) override { events.push_back(message); }
    void keepPlace(const speech::ListeningPlace& place) override { kept.push_back(place); }
    std::vector<speech::ListeningPlace> kept;  // where the voice paused or stopped, in order

    void show(int s, const std::string& id) {
        shown = s;
        landOn = id;
        view->Navigate(chapterprep::chapterFilePath(packageFolder, spine[static_cast<size_t>(s)]));
    }
};

// The id of the highlighted element, its classes and colours, and where the
// caret and the focus are.
struct Seen {
    std::string id, classes, background, color, caret, focus;
    bool startInView = false;  // the element's first line is on screen
};

const char kLook[] = R"js((function () {
    var e = document.querySelector('[data-ravelund-narrated]');
    var all = document.querySelectorAll('[data-ravelund-narrated]').length;
    var s = window.getSelection(), a = document.activeElement;
    var caret = s.rangeCount ? s.anchorNode : null;
    while (caret && caret.nodeType !== 1) caret = caret.parentNode;
    var style = e ? getComputedStyle(e) : null, box = e ? e.getBoundingClientRect() : null;
    return JSON.stringify({ id: e ? e.id + (all > 1 ? '+' : '') : '', classes: e ? e.className : '',
        background: style ? style.backgroundColor : '', color: style ? style.color : '',
        caret: caret ? caret.id || caret.localName : '', focus: a ? a.id || a.localName : '',
        startInView: !!box && box.top > -1 && box.top + 20 <= window.innerHeight});
})())js";

class NarrationTest : public gui::GuiTest {
protected:
    static void SetUpTestSuite() {
        fixture::useSilentAudioOutput();
        gst_init(nullptr, nullptr);
    }

    void SetUp() override {
        gui::GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "prova", wxDefaultPosition, wxSize(600, 300));
        view_ = new HtmlView(frame_);
        frame_->Show();
        frame_->Raise();
        gui::processPending();
        owner_.view = view_;
        view_->setDocumentCompleteHandler([this](HtmlView&) {
            if (owner_.landOn.empty()) view_->landOnFirstText();
            else view_->landOnId(owner_.landOn);
            ++completions_;
            if (narration_) narration_->documentCompleted();
        });
    }
    void TearDown() override {
        narration_.reset();
        frame_->Destroy();
        gui::waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        gui::GuiTest::TearDown();
    }

    // Writes the book and opens it at chapter `spine`, landed on `id`.
    void open(const fixture::Book& book, int spine = 0, const std::string& id = {}) {
        bookFolder_ = fileio::fromPath(home() / "Libro.epub");
        if (!fs::exists(bookFolder_)) fixture::writeTree(bookFolder_, fixture::epubFiles(book));
        owner_.packageFolder = bookFolder_ + "/OEBPS/";
        owner_.spine.clear();
        for (const fixture::Chapter& c : book.chapters) owner_.spine.push_back(c.href);
        narration_ = std::make_unique<speech::NarrationController>(*view_, owner_);
        narration_->openBook(bookFolder_, owner_.packageFolder, owner_.spine,
                             epub::readMediaOverlays(owner_.packageFolder + "content.opf"));
        showAndWait(spine, id);
        view_->SetFocus();
    }
    void showAndWait(int spine, const std::string& id) {
        const int before = completions_;
        owner_.show(spine, id);
        ASSERT_TRUE(gui::waitFor([&] { return completions_ > before; }));
    }

    Seen look() {
        Seen seen;
        if (const auto answer = json::parse(view_->runScript(kLook).value_or("")))
            seen = {answer->get("id")->string,         answer->get("classes")->string,
                    answer->get("background")->string, answer->get("color")->string,
                    answer->get("caret")->string,      answer->get("focus")->string,
                    answer->get("startInView")->boolean};
        return seen;
    }

    // The highlighted ids as they change, each with the time it was first
    // seen (ms from now), until `count` have been seen or nothing changes
    // for `quiet` ms. Chapters are told apart by the owner's events.
    struct Change {
        std::string id;
        double at;
        int chapter;
        Seen seen;
    };
    // `since`: the highlight before the command that started the watch.
    std::vector<Change> watch(size_t count, int quiet = 2000, std::string since = {}) {
        std::vector<Change> changes;
        const auto start = Clock::now();
        auto last = start;
        std::string current = std::move(since);
        gui::waitFor(
            [&] {
                const Seen seen = look();
                const auto now = Clock::now();
                if (seen.id != current) {
                    current = seen.id;
                    last = now;
                    if (!seen.id.empty())
                        changes.push_back({seen.id, std::chrono::duration<double, std::milli>(now - start).count(),
                                           owner_.shown, seen});
                }
                return changes.size() >= count || now - last > std::chrono::milliseconds(quiet);
            },
            std::chrono::seconds(30));
        return changes;
    }

    // The first element highlighted after `since`; empty when none comes.
    std::string nextId(std::string since = {}) {
        const std::vector<Change> changes = watch(1, 2000, std::move(since));
        return changes.empty() ? std::string() : changes.front().id;
    }

    wxFrame* frame_ = nullptr;
    HtmlView* view_ = nullptr;
    Owner owner_;
    std::unique_ptr<speech::NarrationController> narration_;
    std::string bookFolder_;
    int completions_ = 0;
};

// Chapter 1 and 2 are narrated, chapter 3 is not: the voice plays the first
// two to their end, each element highlighted as its clip begins, with the
// book's active class and the reader's colours; the caret and focus stay.
TEST_F(NarrationTest, ClipsPlayInOrderAcrossChaptersTheHighlightFollowing) {
    fixture::Book book = fixture::narratedBook(3, 4, kClip);
    book.chapters[2].overlay.clear();
    book.mediaActiveClass = "-epub-media-overlay-active";
    open(book);
    const Seen before = look();
    ASSERT_TRUE(narration_->hasRecordedVoice(0));
    EXPECT_FALSE(narration_->hasRecordedVoice(2));
    narration_->start();
    EXPECT_TRUE(narration_->isPlaying());
    const std::vector<Change> changes = watch(8);
    std::vector<std::string> heard;
    for (const Change& c : changes) heard.push_back(std::to_string(c.chapter + 1) + ":" + c.id);
    EXPECT_EQ(heard, (std::vector<std::string>{"1:p1", "1:p2", "1:p3", "1:p4", "2:p1", "2:p2", "2:p3", "2:p4"}));
    ASSERT_EQ(changes.size(), 8u);
    for (size_t k = 1; k < 4; ++k) {
        EXPECT_NEAR(changes[k].at - changes[0].at, k * kClip, kTolerance) << heard[k];
        EXPECT_NEAR(changes[4 + k].at - changes[4].at, k * kClip, kTolerance) << heard[4 + k];
    }
    for (const Change& c : changes) {
        EXPECT_EQ(c.seen.classes, "-epub-media-overlay-active") << c.id;
        EXPECT_GE(gui::contrast(c.seen.color, c.seen.background), 7.0) << c.seen.color << " on " << c.seen.background;
        EXPECT_NE(c.seen.background, "rgb(255, 255, 255)") << "the page's own white";
    }
    // Chapter 1's caret and focus stayed where the landing put them.
    EXPECT_EQ(changes[1].seen.caret, before.caret);
    EXPECT_EQ(changes[3].seen.focus, before.focus);
    ASSERT_TRUE(gui::waitFor([&] { return owner_.events.size() >= 2 && owner_.shown == 2; }));
    ASSERT_TRUE(gui::waitFor([&] { return owner_.events.size() == 3; }));
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"capitolo 2", "capitolo 3", "voce del programma"}));
    EXPECT_FALSE(narration_->isPlaying());
}

TEST_F(NarrationTest, TheHighlightKeepsItsContrastInEveryScheme) {
    fixture::Book book = fixture::narratedBook(1, 3, 1500);
    // A book's own colours for its active class cannot undo the scheme's.
    book.mediaActiveClass = "attivo";
    book.styleSheet = ".attivo { background-color: lime; color: white; }";
    open(book);
    narration_->start();
    for (const ColourScheme scheme : {ColourScheme::White, ColourScheme::Black, ColourScheme::Sepia}) {
        view_->setReaderStyle({100, scheme});
        Seen seen;
        ASSERT_TRUE(gui::waitFor([&] { return !(seen = look()).id.empty(); }));
        EXPECT_EQ(seen.classes, "attivo");
        EXPECT_GE(gui::contrast(seen.color, seen.background), 7.0) << seen.color << " on " << seen.background;
        EXPECT_NE(seen.background, "rgb(0, 255, 0)");
    }
    narration_->pause();
}

// Paragraphs taller than the view: each one played is brought into view,
// while the caret stays at the chapter's start.
TEST_F(NarrationTest, TheElementPlayedIsKeptInView) {
    fixture::Book book = fixture::narratedBook(1, 4, 300);
    book.styleSheet = "p { margin: 0; min-height: 400px; }";
    open(book);
    const Seen before = look();
    narration_->start();
    const std::vector<Change> changes = watch(4);
    ASSERT_EQ(changes.size(), 4u);
    for (const Change& c : changes) {
        EXPECT_TRUE(c.seen.startInView) << c.id;
        EXPECT_EQ(c.seen.caret, before.caret) << c.id;
        EXPECT_EQ(c.seen.focus, before.focus) << c.id;
    }
}

// F8 pauses with the caret on the element heard last and the place given;
// started from that place it goes on in the clip, and the next clip follows
// when its time is up.
TEST_F(NarrationTest, PauseLeavesTheCaretOnTheElementResumeStaysInTheClip) {
    open(fixture::narratedBook(1, 4, 600));
    narration_->start();
    ASSERT_EQ(watch(2).back().id, "p2");
    gui::waitFor([] { return false; }, std::chrono::milliseconds(200));
    narration_->pause();
    EXPECT_TRUE(narration_->isPaused());
    const Seen paused = look();
    EXPECT_EQ(paused.id, "");
    EXPECT_EQ(paused.caret, "p2");
    EXPECT_EQ(paused.focus, "hitlink");
    ASSERT_EQ(owner_.kept.size(), 1u);
    const speech::ListeningPlace kept = owner_.kept[0];
    EXPECT_EQ(kept.spine, 0);
    EXPECT_EQ(kept.id, "p2");
    EXPECT_EQ(kept.character, 0);
    // The element's place, as the caret's place counts elements.
    EXPECT_EQ(kept.element, view_->caretPlace()->element);
    EXPECT_TRUE(watch(1, 1000).empty()) << "nothing plays while paused";

    narration_->start(kept);
    EXPECT_TRUE(narration_->isPlaying());
    const std::vector<Change> changes = watch(2);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].id, "p2");
    EXPECT_EQ(changes[1].id, "p3");
    // About 400 of the clip's 600 ms were left: not the whole clip again.
    EXPECT_NEAR(changes[1].at, 400, kTolerance);

    // Paused again and started with no place (the caret moved): from the caret.
    // For a dialog: the caret on the element, no landing (its marker would
    // take the focus).
    narration_->stopForDialog();
    EXPECT_TRUE(narration_->isPaused());
    EXPECT_EQ(look().caret, "p3");
    EXPECT_NE(look().focus, "hitlink");
    EXPECT_EQ(owner_.kept.back().id, "p3");
    view_->landOnId("p4");
    narration_->start();
    EXPECT_EQ(nextId(), "p4");
    narration_->pause();
}

TEST_F(NarrationTest, NextPreviousAndTheSpeed) {
    open(fixture::narratedBook(1, 5, 800));
    narration_->start();
    ASSERT_EQ(nextId(), "p1");
    narration_->nextClip();
    EXPECT_EQ(nextId("p1"), "p2");
    narration_->nextClip();
    EXPECT_EQ(nextId("p2"), "p3");
    narration_->previousClip();
    EXPECT_EQ(nextId("p3"), "p2");
    narration_->faster();
    narration_->faster();
    narration_->faster();
    narration_->faster();
    EXPECT_EQ(narration_->speed(), 2.0);
    const std::vector<Change> changes = watch(3, 2000, "p2");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].id, "p4");
    EXPECT_NEAR(changes[2].at - changes[1].at, 800 / 2.0, kTolerance);
    narration_->slower();
    EXPECT_EQ(narration_->speed(), 1.75);
    narration_->pause();
}

// A list (p2, p3) is left for the clip after it with "Esci dalla
// struttura"; a page number (p5) is skipped unless the settings read them.
TEST_F(NarrationTest, StructuresAreEscapedAndPageNumbersSkipped) {
    fixture::Book book = fixture::narratedBook(1, 6, kClip);
    auto par = [](int p, const std::string& type = {}) {
        return fixture::smilPar("../Text/cap1.xhtml#p" + std::to_string(p), "cap1.wav",
                                std::to_string((p - 1) * kClip) + "ms", std::to_string(p * kClip) + "ms", type);
    };
    book.chapters[0].overlay = fixture::smilDocument(par(1) + "<seq epub:type=\"list\">" + par(2) + par(3) +
                                                     "</seq>" + par(4) + par(5, "pagebreak") + par(6));
    open(book);
    narration_->start();
    ASSERT_EQ(nextId(), "p1");
    EXPECT_FALSE(narration_->escapeStructure()) << "p1 is in no table, list or figure";
    ASSERT_EQ(nextId("p1"), "p2");
    EXPECT_TRUE(narration_->escapeStructure());
    std::vector<std::string> heard;
    for (const Change& c : watch(2, 2000, "p2")) heard.push_back(c.id);
    EXPECT_EQ(heard, (std::vector<std::string>{"p4", "p6"}));
    narration_->pause();

    narration_->setSkipping({true, false});
    view_->landOnId("p4");
    narration_->start();
    heard.clear();
    for (const Change& c : watch(3)) heard.push_back(c.id);
    EXPECT_EQ(heard, (std::vector<std::string>{"p4", "p5", "p6"}));
}

// A jump while playing goes on from the first clip at or after its
// landing; the chapter playing shown again with no jump (reloaded) keeps
// the voice where it is.
TEST_F(NarrationTest, AJumpGoesOnFromWhereItLands) {
    struct Case {
        const char* what;
        bool jump;
        int chapter;
        const char* landOn;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"into the next chapter", true, 1, "p3", {"2:p3", "2:p4"}},
        {"inside the chapter", true, 0, "p5", {"1:p5", "2:p1"}},
        // The highlight comes back on the reloaded p2, and p3 follows.
        {"the chapter shown again", false, 0, "p1", {"1:p2", "1:p3"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(home() / "Libro.epub");
        open(fixture::narratedBook(2, 5, kClip));
        narration_->start();
        ASSERT_EQ(watch(2).back().id, "p2") << c.what;
        if (c.jump) narration_->jumpStarted();
        owner_.show(c.chapter, c.landOn);
        const std::vector<Change> changes = watch(2, 2000, "p2");
        std::vector<std::string> heard;
        for (const Change& change : changes) heard.push_back(std::to_string(change.chapter + 1) + ":" + change.id);
        EXPECT_EQ(heard, c.heard) << c.what;
        if (changes.size() == 2 && c.jump) {
            EXPECT_NEAR(changes[1].at - changes[0].at, kClip, kTolerance) << c.what;
        }
        narration_->pause();
    }
}

// Started from where listening stopped: the clip of the element the voice
// played, else (a place of the program's own voice, an element no longer
// narrated) the first clip at or after the place. Closed while playing,
// the caret goes on the element without a word and the place is given.
TEST_F(NarrationTest, StartsFromThePlaceGivenAndClosingGivesItsPlace) {
    open(fixture::narratedBook(2, 5, kClip), 1);
    const int p4 = (view_->landOnId("p4"), view_->caretPlace()->element);
    view_->landOnFirstText();
    struct Case {
        const char* what;
        speech::ListeningPlace from;
        std::string first;
    };
    const Case cases[] = {
        {"the clip of its element", {1, 0, 0, "p3"}, "p3"},
        {"a place of the program's own voice", {1, p4, 2, ""}, "p4"},
        {"an element no longer narrated", {1, p4, 0, "p99"}, "p4"},
        {"a place in another chapter", {0, p4, 0, "p4"}, "p1"},
    };
    for (const Case& c : cases) {
        narration_->start(c.from);
        const std::vector<Change> changes = watch(1);
        ASSERT_EQ(changes.size(), 1u) << c.what;
        EXPECT_EQ(changes[0].id, c.first) << c.what;
        narration_->pause();
        view_->landOnFirstText();
    }

    narration_->start();
    ASSERT_EQ(watch(3).back().id, "p3");
    const size_t given = owner_.kept.size();
    narration_->closeBook();
    EXPECT_EQ(look().caret, "p3");
    EXPECT_NE(look().focus, "hitlink");
    ASSERT_EQ(owner_.kept.size(), given + 1);
    EXPECT_EQ(owner_.kept.back().spine, 1);
    EXPECT_EQ(owner_.kept.back().id, "p3");
}

// No decoder for the book's audio: the message once, then the program's
// own voice for every chapter.
TEST_F(NarrationTest, WithoutADecoderTheMessageComesOnce) {
    open(fixture::narratedBook(2, 3, kClip));
    GstPluginFeature* wav = gst_registry_lookup_feature(gst_registry_get(), "wavparse");
    ASSERT_TRUE(wav);
    const guint rank = gst_plugin_feature_get_rank(wav);
    gst_plugin_feature_set_rank(wav, GST_RANK_NONE);
    narration_->start();
    const bool told = gui::waitFor([&] { return !owner_.events.empty(); });
    gst_plugin_feature_set_rank(wav, rank);
    gst_object_unref(wav);
    ASSERT_TRUE(told);
    ASSERT_EQ(owner_.events.size(), 1u);
    EXPECT_EQ(owner_.events[0].rfind("La voce registrata non può essere riprodotta: manca il decodificatore per il "
                                     "formato del file audio cap1.wav",
                                     0),
              0u)
        << owner_.events[0];
    EXPECT_EQ(owner_.events[0].back(), '.');
    EXPECT_FALSE(narration_->isPlaying());
    EXPECT_FALSE(narration_->hasRecordedVoice(0));
    EXPECT_FALSE(narration_->hasRecordedVoice(1));
    narration_->start();
    EXPECT_TRUE(watch(1, 500).empty());
    EXPECT_EQ(owner_.events.size(), 1u);
}

}  // namespace
