/*
 * Adapts the reading window's HTML view to read aloud's page interface. Each method packs its
 * arguments as a JSON array, sends one named operation to the page script, and turns any answer
 * back into page text, a chapter place or nothing. Text and places wait for the answer (ask),
 * while highlights are posted. connectDesktopVoice opens speech-dispatcher with its notifications
 * queued on the wx main loop.
 */
#include "speech/readaloud_ui.h"

#include <wx/app.h>

#include "platform/colours.h"
#include "platform/json.h"
#include "speech/speechdispatcher.h"
#include "viewer/htmlview_ui.h"

namespace speech {
namespace {

// Two bare numbers without brackets: the point {3, 12} becomes "3,12", so callers wrap one or two
// points in their own array.
std::string pointArgs(PiecePoint point) {
    return std::to_string(point.piece) + "," + std::to_string(point.offset);
}

}  // namespace

std::optional<PageText> ViewReadingPage::text(std::optional<ChapterPlace> place) {
    const SchemeColours colours = schemeColours(view_.readerStyle().color);
    // With place {5, 40} this gives [[5,40],[highlight, highlightText]], the colours as quoted CSS
    // strings; without a place the first item is null.
    const std::string args =
        "[" + (place ? "[" + std::to_string(place->element) + "," + std::to_string(place->character) + "]" : "null") +
        ",[" + json::quote(cssColour(colours.highlight)) + "," + json::quote(cssColour(colours.highlightText)) + "]]";
    const std::optional<json::Value> answer = view_.ask("readAloudText", args);
    if (!answer) return std::nullopt;
    return pageTextFromJson(*answer);
}

std::optional<ChapterPlace> ViewReadingPage::placeOf(PiecePoint point) {
    const std::optional<json::Value> answer = view_.ask("readAloudPlace", "[" + pointArgs(point) + "]");
    const json::Value* element = answer ? answer->get("element") : nullptr;
    const json::Value* character = answer ? answer->get("character") : nullptr;
    // No answer, or an answer missing either field, gives no place rather than a place at 0.
    if (!element || !character) return std::nullopt;
    return ChapterPlace{element->toInt(0), character->toInt(0)};
}

std::optional<ChapterPlace> ViewReadingPage::caretPlace() {
    const std::optional<viewer::HtmlView::CaretPlace> caret = view_.caretPlace();
    if (!caret) return std::nullopt;
    return ChapterPlace{caret->element, caret->character};
}

void ViewReadingPage::highlight(PiecePoint from, PiecePoint to) {
    view_.post("readAloudHighlight", "[" + pointArgs(from) + "," + pointArgs(to) + "]");
}

// The same operation as highlight, sent with no points.
void ViewReadingPage::clearHighlight() { view_.post("readAloudHighlight", "[]"); }

void ViewReadingPage::putCaret(PiecePoint point, bool tell) {
    // Told, it is a landing: the screen reader speaks the focused marker.
    if (tell)
        view_.ask("land", "[\"reading\"," + pointArgs(point) + "]");
    else
        view_.ask("readAloudCaret", "[" + pointArgs(point) + "]");
}

ConnectSpeech connectDesktopVoice() {
    return [] {
        // wxApp::CallAfter queues its event: safe from the library's thread.
        return connectSpeechDispatcher([](std::function<void()> f) {
            // Without an application object the notification is dropped.
            if (wxTheApp) wxTheApp->CallAfter(std::move(f));
        });
    };
}

}  // namespace speech
