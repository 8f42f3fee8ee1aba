// The voice that reads aloud, behind an interface: the program speaks
// through speech-dispatcher (speechdispatcher.h), tests through a voice of
// their own that they drive.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace speech {

// A voice the service offers: its name, as the service knows it, and its
// language ("it", "en-GB").
struct Voice {
    std::string name;
    std::string language;
    friend bool operator==(const Voice&, const Voice&) = default;
};

// What the service tells of the messages it was given, each by the number
// speak() gave it. They arrive on the main loop, never inside a call of the
// service.
class SpeechEvents {
public:
    virtual ~SpeechEvents() = default;
    virtual void began(int message) = 0;
    virtual void ended(int message) = 0;
    // Cancelled before its end: by cancel(), by another message of ours, or
    // by the screen reader, whose messages come first.
    virtual void cancelled(int message) = 0;
    virtual void reachedMark(int message, const std::string& mark) = 0;
};

class SpeechService {
public:
    virtual ~SpeechService() = default;
    // Where the notifications go from now on; nullptr: nowhere.
    virtual void setEvents(SpeechEvents* events) = 0;
    // Speaks an SSML message (see ssmlMessage) after the screen reader's, at
    // the priority of a text read: the screen reader's messages interrupt
    // it, a newer message of ours replaces it. Its number; nothing when the
    // service no longer answers.
    virtual std::optional<int> speak(const std::string& ssml) = 0;
    // Silences every message of ours, the one being spoken and those waiting.
    virtual void cancel() = 0;
    // The speed of the messages given after, from -100 (slowest) to 100.
    virtual void setRate(int rate) = 0;
    // The language of the messages given after (a code such as "it" or
    // "en-GB"), spoken by the service's voice for it.
    virtual void setLanguage(const std::string& language) = 0;
    // A voice of voices() by its name, for the messages given after; empty:
    // the service's voice for the language.
    virtual void setVoice(const std::string& name) = 0;
    virtual std::vector<Voice> voices() = 0;
};

// Opens the service; nothing when it cannot be reached.
using ConnectSpeech = std::function<std::unique_ptr<SpeechService>()>;

}  // namespace speech
