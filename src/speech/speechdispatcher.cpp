/*
 * Wraps a speech-dispatcher connection as a SpeechService and carries the library's notifications,
 * which arrive on a library thread, over to the main loop. connectSpeechDispatcher opens the
 * connection in SSML mode and builds the SpeechDispatcher, whose constructor files a shared
 * Mailbox under the connection's client number; only then are the callbacks installed and
 * notifications turned on. The plain callbacks find the mailbox by that number under a lock and
 * post a closure that holds it only weakly. The destructor unregisters the mailbox before
 * cancelling and closing, so late notifications find nothing and are dropped.
 */
#include "speech/speechdispatcher.h"

#include <map>
#include <mutex>
#include <utility>

#include <pthread.h>

#include <libspeechd.h>

namespace speech {
namespace {

// Where the notifications of a connection go, for as long as it is open.
struct Mailbox {
    // Called on the library's thread; the functions handed to it run on the main loop.
    MainLoopPost post;
    SpeechEvents* events = nullptr;  // used on the main loop only
};

// The library calls plain functions that know a connection only by its
// client number: the open connections' mailboxes, by that number.
std::mutex registryLock;
// Weak pointers, so the registry never keeps a mailbox alive: an entry whose service is gone locks
// to null and its notification is dropped.
std::map<size_t, std::weak_ptr<Mailbox>> registry;

// The only notifications forwarded; onEvent ignores every other type.
enum class Notification { Begin, End, Cancel, Mark };

// Runs on the library's thread: looks the mailbox up under the lock, then posts a closure carrying
// copies of everything, the mark included, so nothing of the library's is read once this returns.
void deliver(size_t message, size_t client, Notification what, const char* mark) {
    // The library ends its thread when the connection closes: not while this
    // holds a lock or is handing a function over.
    int oldState = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &oldState);
    std::shared_ptr<Mailbox> box;
    {
        const std::lock_guard<std::mutex> hold(registryLock);
        const auto found = registry.find(client);
        if (found != registry.end()) box = found->second.lock();
    }
    if (box) {
        // Posted after the lock is released; message numbers come from spd_say as int, so the
        // library's size_t is narrowed back to match them.
        box->post([weak = std::weak_ptr<Mailbox>(box), message = static_cast<int>(message), what,
                   markName = std::string(mark ? mark : "")] {
            // Checked again on the main loop: the service may have been destroyed, or its events
            // cleared, between posting and running.
            const std::shared_ptr<Mailbox> open = weak.lock();
            if (!open || !open->events) return;
            switch (what) {
                case Notification::Begin: open->events->began(message); break;
                case Notification::End: open->events->ended(message); break;
                case Notification::Cancel: open->events->cancelled(message); break;
                case Notification::Mark: open->events->reachedMark(message, markName); break;
            }
        });
    }
    // Restores the earlier cancel state rather than enabling cancellation outright.
    pthread_setcancelstate(oldState, nullptr);
}

// One callback for begin, end and cancel; the type tells them apart.
void onEvent(size_t message, size_t client, SPDNotificationType type) {
    switch (type) {
        case SPD_EVENT_BEGIN: deliver(message, client, Notification::Begin, nullptr); break;
        case SPD_EVENT_END: deliver(message, client, Notification::End, nullptr); break;
        case SPD_EVENT_CANCEL: deliver(message, client, Notification::Cancel, nullptr); break;
        default: break;
    }
}

void onMark(size_t message, size_t client, SPDNotificationType, char* mark) {
    deliver(message, client, Notification::Mark, mark);
}

class SpeechDispatcher : public SpeechService {
public:
    // Registers the mailbox before connectSpeechDispatcher installs the callbacks, so the first
    // notification already finds it.
    SpeechDispatcher(SPDConnection* connection, size_t client, MainLoopPost post)
        : connection_(connection), client_(client), mailbox_(std::make_shared<Mailbox>()) {
        mailbox_->post = std::move(post);
        const std::lock_guard<std::mutex> hold(registryLock);
        registry[client_] = mailbox_;
    }

    // Unregisters first, so notifications raised by the cancel below find no mailbox; closures
    // already posted see their weak pointer expire once the last shared owner lets go.
    ~SpeechDispatcher() override {
        {
            const std::lock_guard<std::mutex> hold(registryLock);
            registry.erase(client_);
        }
        mailbox_.reset();
        spd_cancel(connection_);
        spd_close(connection_);
    }

    // Closures already posted read events when they run, so the change reaches them too.
    void setEvents(SpeechEvents* events) override { mailbox_->events = events; }

    std::optional<int> speak(const std::string& ssml) override {
        const int message = spd_say(connection_, SPD_TEXT, ssml.c_str());
        // A negative number from spd_say is its failure.
        if (message < 0) return std::nullopt;
        return message;
    }

    void cancel() override { spd_cancel(connection_); }

    void setRate(int rate) override { spd_set_voice_rate(connection_, rate); }

    void setLanguage(const std::string& language) override {
        // Remembered so that setVoice("") can restore the language's own voice; it starts as "it".
        language_ = language;
        spd_set_language(connection_, language.c_str());
    }

    void setVoice(const std::string& name) override {
        // The language's own voice comes back with the language set anew.
        if (name.empty())
            spd_set_language(connection_, language_.c_str());
        else
            spd_set_synthesis_voice(connection_, name.c_str());
    }

    // The library's list ends at a null entry; voices without a name are skipped, a missing
    // language becomes empty, and a null list gives no voices.
    std::vector<Voice> voices() override {
        std::vector<Voice> out;
        SPDVoice** list = spd_list_synthesis_voices(connection_);
        if (!list) return out;
        for (SPDVoice** voice = list; *voice; ++voice)
            if ((*voice)->name) out.push_back({(*voice)->name, (*voice)->language ? (*voice)->language : ""});
        free_spd_voices(list);
        return out;
    }

private:
    SPDConnection* connection_;
    size_t client_;
    std::shared_ptr<Mailbox> mailbox_;
    std::string language_ = "it";
};

}  // namespace

std::unique_ptr<SpeechService> connectSpeechDispatcher(MainLoopPost post) {
    // Threaded mode is what makes the callbacks run on a thread of the library's.
    SPDConnection* connection = spd_open("ravelund", "readaloud", nullptr, SPD_MODE_THREADED);
    if (!connection) return nullptr;
    const int client = spd_get_client_id(connection);
    // A negative client number cannot key the registry, and speak() sends SSML, so either failure
    // closes the connection and gives nothing.
    if (client < 0 || spd_set_data_mode(connection, SPD_DATA_SSML) != 0) {
        spd_close(connection);
        return nullptr;
    }
    auto service = std::make_unique<SpeechDispatcher>(connection, static_cast<size_t>(client), std::move(post));
    // The callbacks before the notifications, or the first ones are lost.
    connection->callback_begin = &onEvent;
    connection->callback_end = &onEvent;
    connection->callback_cancel = &onEvent;
    connection->callback_im = &onMark;
    spd_set_notification_on(connection, SPD_BEGIN);
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    // Index marks are what reach reachedMark through onMark.
    spd_set_notification_on(connection, SPD_INDEX_MARKS);
    return service;
}

}  // namespace speech
