// What listening to the book (speech::Listening) asks of the reading window.
#pragma once

#include <string>

namespace speech {

class ListeningWindow {
public:
    virtual ~ListeningWindow() = default;

    // The spine index of the chapter shown; -1 for a document outside the
    // spine.
    virtual int chapterShown() const = 0;
    // The chapter the reader is in: for a document outside the spine, the
    // one it was reached from.
    virtual int chapterReadIn() const = 0;
    // Shows this chapter from its start without landing on it: the screen
    // reader is told nothing and the focus stays where it is, listening goes
    // on in it. False when the book has no such chapter.
    virtual bool showChapterQuietly(int spine) = 0;
    // A message over the book; the reader is back where reading goes on
    // after it.
    enum class Tone { Warning, Information };
    virtual void showListeningMessage(const std::string& message, Tone tone) = 0;
};

}  // namespace speech
