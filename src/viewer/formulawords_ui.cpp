#include "viewer/formulawords_ui.h"

#include "epub/formulas.h"
#include "epub/mathspeech.h"
#include "viewer/htmlview_ui.h"

#include <wx/app.h>

#include <glib-unix.h>

namespace viewer {

FormulaWords::FormulaWords(HtmlView& view) : view_(view) {}

FormulaWords::~FormulaWords() { stopEngine(); }

void FormulaWords::open(const std::string& bookFolder, const std::string& packageFolder,
                        const epub::TMySpineList& spine) {
    close();
    queue_ = formulawords::Queue(bookFolder, packageFolder, spine);
}

void FormulaWords::shown(int spine) {
    shown_ = spine;
    if (spine < 0) return;
    giveToDocument(spine);
    // The helper starts with the first chapter shown, not before: the
    // reader hears the book open sooner.
    queue_.prefer(spine);
    askNext();
}

void FormulaWords::close() {
    stopEngine();
    queue_ = formulawords::Queue();
    given_.clear();
    asked_ = shown_ = -1;
}

void FormulaWords::askNext() {
    if (asked_ >= 0) return;
    const std::optional<formulawords::Queue::Chapter> chapter = queue_.next();
    if (!chapter) {
        // Every chapter done: the helper's memory goes back.
        if (queue_.over()) stopEngine();
        return;
    }
    if (!engine_) engine_ = std::make_unique<mathspeech::Engine>(mathspeech::Engine::InHelper{});
    if (!engine_->requestChapterWords(chapter->file)) {
        queue_.giveUp();
        stopEngine();
        return;
    }
    asked_ = chapter->spine;
    ++request_;
    if (!watch_)
        watch_ = g_unix_fd_add(engine_->answerSource(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                               reinterpret_cast<GUnixFDSourceFunc>(&FormulaWords::onAnswer), this);
}

int FormulaWords::onAnswer(int, unsigned, void* self) {
    auto* words = static_cast<FormulaWords*>(self);
    std::optional<std::string> answer = words->engine_->answer();
    const bool helperGone = !answer;
    if (helperGone) words->watch_ = 0;
    // Acted on from the main loop: the answer may come while the view waits
    // for a script.
    wxTheApp->CallAfter([words, answer = std::move(answer), request = words->request_,
                         alive = std::weak_ptr<bool>(words->alive_)] {
        if (alive.lock() && request == words->request_) words->answered(answer);
    });
    return helperGone ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void FormulaWords::answered(std::optional<std::string> answer) {
    const int spine = asked_;
    if (spine < 0) return;
    asked_ = -1;
    // No answer: the engine is missing, or the helper is gone.
    if (!answer) {
        queue_.giveUp();
        stopEngine();
        return;
    }
    // A chapter that could not be read or written keeps its formulas as
    // they were.
    const std::optional<std::vector<formulas::Given>> given = formulas::givenFromJson(*answer);
    if (given && !given->empty()) given_[spine] = *answer;
    queue_.done();
    if (spine == shown_) giveToDocument(spine);
    askNext();
}

void FormulaWords::giveToDocument(int spine) {
    const auto found = given_.find(spine);
    // A document still loading gets them when it is shown.
    if (found == given_.end() || view_.Busy()) return;
    view_.post("giveFormulaWords", "[" + found->second + "]");
}

void FormulaWords::stopEngine() {
    if (watch_) g_source_remove(watch_);
    watch_ = 0;
    asked_ = -1;
    ++request_;
    engine_.reset();
}

}  // namespace viewer
