/*
 * Lets the reader walk through the formula at the caret. start hands the formula's MathML to a
 * speech engine, made on first use and kept until release, and shows the words for the part
 * reached. While the reader is exploring, handleKey turns unmodified arrow keys into engine steps,
 * and Esc or any other key leaves, landing the view on the formula's element.
 */
#include "viewer/formulaexplorer_ui.h"

#include "epub/mathspeech.h"

#include <wx/utils.h>

namespace viewer {

FormulaExplorer::FormulaExplorer(HtmlView& view) : view_(view) {}

FormulaExplorer::~FormulaExplorer() = default;

FormulaExplorer::Start FormulaExplorer::start() {
    const std::optional<HtmlView::Formula> formula = view_.formulaAtCaret();
    if (!formula) return Start::NoFormula;
    // The engine is made once and kept for later formulas.
    if (!engine_) engine_ = std::make_unique<mathspeech::Engine>(mathspeech::Engine::InHelper{});
    if (!engine_->available()) return Start::NoEngine;
    const std::optional<std::string> words = engine_->walk(formula->mathml);
    if (!words) return Start::Unreadable;
    element_ = formula->element;
    view_.showFormulaPart(element_, *words);
    return Start::Exploring;
}

bool FormulaExplorer::handleKey(ViewKey& key) {
    if (!exploring()) return false;
    std::optional<mathspeech::Step> step;
    if (!key.alt && !key.ctrl && !key.shift) {
        switch (key.keyCode) {
            case WXK_DOWN: step = mathspeech::Step::Down; break;
            case WXK_UP: step = mathspeech::Step::Up; break;
            case WXK_LEFT: step = mathspeech::Step::Left; break;
            case WXK_RIGHT: step = mathspeech::Step::Right; break;
            case WXK_ESCAPE:
                key.keyCode = 0;
                leave();
                return true;
            default: break;
        }
    }
    if (!step) {
        // Reading goes on from the formula with the key the reader pressed.
        leave();
        return false;
    }
    key.keyCode = 0;
    if (const std::optional<std::string> words = engine_->step(*step))
        view_.showFormulaPart(element_, *words);
    else
        wxBell();
    return true;
}

void FormulaExplorer::release() {
    stop();
    engine_.reset();
}

void FormulaExplorer::leave() {
    // element_ is cleared before the view moves, which ends exploring.
    const int element = element_;
    element_ = -1;
    view_.landOnElement(element);
}

}  // namespace viewer
