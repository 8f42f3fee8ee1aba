// Read aloud against a real speech-dispatcher that the test starts for
// itself: its own socket, configuration and HOME, espeak-ng speaking into
// libao's null output, so nothing is heard and no sound card is needed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <libspeechd.h>

#include "fakepage.h"
#include "speech/readaloud.h"
#include "speech/speechdispatcher.h"
#include "speechserver.h"
#include "testfolder.h"

namespace {

using namespace std::chrono_literals;

// The main loop of a program without windows: what the library's thread
// hands over waits here until the test runs it.
class MainLoop {
public:
    speech::MainLoopPost post() {
        return [this](std::function<void()> f) {
            const std::lock_guard<std::mutex> hold(lock_);
            queue_.push_back(std::move(f));
            ready_.notify_one();
        };
    }
    // Runs what was handed over until cond() holds or the time is up.
    bool runUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!cond()) {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> hold(lock_);
                if (!ready_.wait_until(hold, deadline, [this] { return !queue_.empty(); })) return cond();
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            next();
        }
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
};

class PrivateSpeechDispatcher : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.running()) << server_.error(); }

    std::unique_ptr<speech::SpeechService> connect() { return speech::connectSpeechDispatcher(loop_.post()); }

    TestFolder folder_;
    fixture::SpeechServer server_{folder_.path()};
    MainLoop loop_;
};

// What the voice tells, in order.
struct Told : speech::SpeechEvents {
    std::vector<std::string> events;
    void began(int m) override { events.push_back("begin " + std::to_string(m)); }
    void ended(int m) override { events.push_back("end " + std::to_string(m)); }
    void cancelled(int m) override { events.push_back("cancel " + std::to_string(m)); }
    void reachedMark(int m, const std::string& mark) override {
        events.push_back("mark " + std::to_string(m) + " " + mark);
    }
};

// The voice with the marks of the messages it was given written down.
class Recorded : public speech::SpeechService {
public:
    Recorded(std::unique_ptr<speech::SpeechService> voice, std::vector<std::string>& marks)
        : voice_(std::move(voice)), marks_(marks) {}
    void setEvents(speech::SpeechEvents* events) override { voice_->setEvents(events); }
    std::optional<int> speak(const std::string& ssml) override {
        const size_t name = ssml.find("name=\"") + 6;
        marks_.push_back(ssml.substr(name, ssml.find('"', name) - name));
        return voice_->speak(ssml);
    }
    void cancel() override { voice_->cancel(); }
    void setRate(int rate) override { voice_->setRate(rate); }
    void setLanguage(const std::string& language) override { voice_->setLanguage(language); }
    void setVoice(const std::string& name) override { voice_->setVoice(name); }
    std::vector<speech::Voice> voices() override { return voice_->voices(); }

private:
    std::unique_ptr<speech::SpeechService> voice_;
    std::vector<std::string>& marks_;
};

}  // namespace

TEST_F(PrivateSpeechDispatcher, EachMessageBeginsReachesItsMarkAndEndsInOrder) {
    std::unique_ptr<speech::SpeechService> voice = connect();
    ASSERT_TRUE(voice);
    Told told;
    voice->setEvents(&told);
    voice->setLanguage("it");
    std::vector<std::string> expected;
    // One message after the other, each given when the one before has ended,
    // as reading aloud gives its sentences.
    for (int k = 0; k < 5; ++k) {
        const std::optional<int> message =
            voice->speak(speech::ssmlMessage("Questa \xC3\xA8 la frase " + std::to_string(k) + " & basta.",
                                             "s" + std::to_string(k), 100));
        ASSERT_TRUE(message);
        const std::string id = std::to_string(*message);
        expected.insert(expected.end(), {"begin " + id, "mark " + id + " s" + std::to_string(k), "end " + id});
        ASSERT_TRUE(loop_.runUntil([&] { return !told.events.empty() && told.events.back() == "end " + id; }))
            << ::testing::PrintToString(told.events);
    }
    EXPECT_EQ(told.events, expected);
}

TEST_F(PrivateSpeechDispatcher, OffersVoicesWithTheirLanguagesItalianAmongThem) {
    std::unique_ptr<speech::SpeechService> voice = connect();
    ASSERT_TRUE(voice);
    const std::vector<speech::Voice> voices = voice->voices();
    EXPECT_TRUE(std::any_of(voices.begin(), voices.end(), [](const speech::Voice& v) { return v.language == "it"; }));
    EXPECT_TRUE(std::all_of(voices.begin(), voices.end(), [](const speech::Voice& v) { return !v.name.empty(); }));
}

// The screen reader speaks at message priority: the sentence it interrupts
// is read again after it, and reading goes on in order to the chapter's end.
TEST_F(PrivateSpeechDispatcher, TheScreenReaderInterruptsTheReadingAndThePlaceIsKept) {
    FakePage page;
    page.chapter(40, "Questa frase del capitolo viene letta ad alta voce per la prova numero");
    FakeOwner owner;
    std::vector<std::string> given;
    speech::ReadAloud reader(owner, page, [&] { return std::make_unique<Recorded>(connect(), given); }, {});
    reader.documentShown(0);
    reader.start();
    ASSERT_TRUE(reader.reading());
    ASSERT_TRUE(loop_.runUntil([&] { return page.highlighted.size() >= 3; })) << page.highlighted.size();

    char* error = nullptr;
    SPDConnection* screenReader = spd_open2("orca", "main", nullptr, SPD_MODE_SINGLE, nullptr, 0, &error);
    ASSERT_NE(screenReader, nullptr) << (error ? error : "");
    spd_set_language(screenReader, "it");
    ASSERT_GT(spd_say(screenReader, SPD_MESSAGE, "Il lettore di schermo parla, e la lettura aspetta."), 0);
    ASSERT_TRUE(loop_.runUntil([&] { return owner.nextAsked > 0; })) << ::testing::PrintToString(given);
    spd_close(screenReader);

    // Every sentence given and highlighted in order; the one interrupted
    // given once more, after the screen reader; then the book's end.
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given.back(), "end");
    given.pop_back();
    std::vector<std::string> distinct;
    int repeated = 0;
    for (const std::string& mark : given) {
        if (!distinct.empty() && distinct.back() == mark)
            ++repeated;
        else
            distinct.push_back(mark);
    }
    std::vector<std::string> all;
    std::vector<int> pieces;
    for (int k = 0; k < 40; ++k) {
        all.push_back(std::to_string(k));
        pieces.push_back(k);
    }
    EXPECT_EQ(distinct, all);
    EXPECT_EQ(repeated, 1) << ::testing::PrintToString(given);
    EXPECT_EQ(page.highlighted, pieces);
    EXPECT_TRUE(page.carets.empty());
}

TEST(SpeechDispatcherUnreachable, ReadingAloudSaysSoAndNothingElseChanges) {
    TestFolder folder;
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + (folder / "nessuno.sock")).c_str(), 1);
    EXPECT_FALSE(speech::connectSpeechDispatcher([](std::function<void()>) {}));
    FakePage page;
    page.chapter(3);
    FakeOwner owner;
    speech::ReadAloud reader(owner, page, [] { return speech::connectSpeechDispatcher([](std::function<void()>) {}); },
                             {});
    reader.documentShown(0);
    reader.start();
    ::unsetenv("SPEECHD_ADDRESS");
    EXPECT_EQ(owner.unavailable, 1);
    EXPECT_FALSE(reader.reading());
    EXPECT_TRUE(page.highlighted.empty());
    EXPECT_TRUE(page.carets.empty());
    EXPECT_EQ(page.caret, (speech::ChapterPlace{0, 0}));
}
