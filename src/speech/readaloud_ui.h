// What the reading window gives read aloud: its view as the page, and the
// desktop's voice with its notifications on the wx main loop.
#pragma once

#include "speech/readaloud.h"

namespace viewer { class HtmlView; }

namespace speech {

// The page script's operations of read aloud, one call each; highlights are
// sent without waiting (HtmlView::post), in the highlight colours of the
// view's scheme.
class ViewReadingPage : public ReadingPage {
public:
    explicit ViewReadingPage(viewer::HtmlView& view) : view_(view) {}

    std::optional<PageText> text(std::optional<ChapterPlace> place) override;
    std::optional<ChapterPlace> placeOf(PiecePoint point) override;
    std::optional<ChapterPlace> caretPlace() override;
    void highlight(PiecePoint from, PiecePoint to) override;
    void clearHighlight() override;
    void putCaret(PiecePoint point, bool tell) override;

private:
    viewer::HtmlView& view_;
};

// Opens speech-dispatcher (speech/speechdispatcher.h), its notifications
// handed to the application's main loop.
ConnectSpeech connectDesktopVoice();

}  // namespace speech
