// "Esplora formula": the reader steps through the parts of the formula at
// the caret (a fraction's numerator and denominator, an exponent, a root's
// radicand, ...) with the arrows, each part spoken as Speech Rule Engine's
// walker names it, and goes back to reading with Esc, on the formula's line.
//
// The reading window owns one per view and wires it so:
// - the command calls start(); when it finds no formula, or no engine, the
//   window says so (a message of its own) and nothing else changes;
// - its key handler first offers every key to handleKey(), and does nothing
//   more with a key that was taken;
// - a new document calls stop(), the book closed release().
#pragma once

#include <memory>

#include "viewer/htmlview_ui.h"

namespace mathspeech { class Engine; }

namespace viewer {

class FormulaExplorer {
public:
    explicit FormulaExplorer(HtmlView& view);
    ~FormulaExplorer();

    // Begins on the whole formula at the caret (HtmlView::formulaAtCaret),
    // its words spoken; nothing changes when the document has no formula,
    // the engine is not there or cannot read the formula (damaged MathML).
    // The engine starts with the first call (a few hundred milliseconds) and
    // lives until release().
    enum class Start { Exploring, NoFormula, NoEngine, Unreadable };
    Start start();
    bool exploring() const { return element_ >= 0; }
    // While exploring: Down into the part, Up out to the whole it is part
    // of, Left and Right to the part before and after, each spoken (a step
    // that leads nowhere rings the bell and the part stays); Esc lands back
    // on the formula's line. Those keys are taken (true); any other key ends
    // exploring, the reader back on the formula, and is left to the caller.
    bool handleKey(ViewKey& key);
    // Ends exploring without landing anywhere (the document is going).
    void stop() { element_ = -1; }
    // The same, and the engine's process (some 140 MB) ends until the next
    // start(): for the closing of the book.
    void release();

private:
    void leave();

    HtmlView& view_;
    std::unique_ptr<mathspeech::Engine> engine_;
    int element_ = -1;  // the formula's place in the document, -1 when not exploring
};

}  // namespace viewer
