// The reading window's view as read aloud's page: the page script's
// operations of read aloud, one call each; highlights are sent without
// waiting (HtmlView::post), in the highlight colours of the view's scheme.
#pragma once

#include "speech/readaloud.h"

namespace viewer { class HtmlView; }

namespace speech {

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

}  // namespace speech
