// Formulas in a book the test builds: each heard as one whole formula by its
// words (the accessible name and role the view gives it), the words made
// while the book is read and given to the chapter shown without loading it
// again, the book's own words kept, a picture standing in for a formula not
// heard twice, the zoom and the scheme's colours reaching it, read aloud
// speaking the same words, and "Esplora formula" stepping through a
// fraction from the reading window's menu and keys.
#include <string>

#include "readingwindow.h"
#include "epub/formulawords.h"
#include "epub/mathspeech.h"
#include "speech/readaloud_ui.h"
#include "speech/readingtext.h"
#include "viewer/stylesheet.h"

namespace {

const std::string kMath = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"";
const std::string kEquation = kMath +
                              " display=\"block\"><mi>y</mi><mo>=</mo><mfrac><mrow><mi>a</mi><mo>+</mo><mn>1</mn></mrow>"
                              "<msup><mi>x</mi><mn>2</mn></msup></mfrac></math>";
const std::string kEquationWords = "y uguale a frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato";
const std::string kFormulasNs = "'http://www.w3.org/1998/Math/MathML'";

fixture::Book mathBook() {
    fixture::Book book;
    fixture::Chapter formulas;
    formulas.href = "Text/cap1.xhtml";
    formulas.label = "Formule";
    formulas.body =
         "<h1 id=\"inizio\">Formule</h1>\n"
         "<p>La riga prima della formula.</p>\n" + kEquation + "\n"
         "<p id=\"dopo\">La riga dopo la formula.</p>\n"
         "<p>Il quadrato " + kMath + "><msup><mi>x</mi><mn>2</mn></msup></math> dentro la riga.</p>\n"
         "<p>" + kMath + " alttext=\"pi greco\"><mi>\xCF\x80</mi></math> e " + kMath +
         " aria-label=\"e di Eulero\"><mi>e</mi></math></p>\n"
         "<epub:switch xmlns:epub=\"http://www.idpf.org/2007/ops\"><epub:case "
         "required-namespace=\"http://www.w3.org/1998/Math/MathML\">" + kMath +
         "><msqrt><mi>b</mi></msqrt></math></epub:case><epub:default><img alt=\"radice di b\" "
         "src=\"radice.png\"/></epub:default></epub:switch>\n";
    fixture::Chapter prose;
    prose.href = "Text/cap2.xhtml";
    prose.label = "Parole";
    prose.body = "<h1 id=\"inizio\">Parole</h1>\n<p>Un capitolo senza formule.</p>\n";
    fixture::Chapter roots;
    roots.href = "Text/cap3.xhtml";
    roots.label = "Radici";
    roots.body = "<h1 id=\"inizio\">Radici</h1>\n<p>La radice " + kMath +
                 "><mroot><mi>x</mi><mn>3</mn></mroot></math> di x.</p>\n";
    book.chapters = {formulas, prose, roots};
    return book;
}

class Formulas : public gui::ReadingWindowTest {
protected:
    // What the view gives the screen reader for each formula, in document
    // order: its name, and its role where it is not a picture's, which the
    // screen reader speaks as one whole.
    static std::string formulaNames(TShowBookForm& form) {
        return script(form, "Array.prototype.map.call(document.getElementsByTagNameNS(" + kFormulasNs +
                                ", 'math'), function (m) { return m.getAttribute('aria-label') +"
                                " (m.getAttribute('role') === 'img' ? '' : ' (not one whole)'); }).join(' | ')");
    }
    // The names a formula's words give it.
    static std::string named(const std::vector<std::string>& words) {
        std::string names;
        for (const std::string& w : words) names += (names.empty() ? "" : " | ") + w + ", formula";
        return names;
    }
    // Whether every formula of the document shown has its words: none is
    // still heard by its text alone.
    static bool formulasHaveWords(TShowBookForm& form) {
        return script(form, "Array.prototype.some.call(document.getElementsByTagNameNS(" + kFormulasNs +
                                ", 'math'), function (m) { return m.__ravelundTextOnly; }) ? 'no' : 'yes'") == "yes";
    }
    bool allWordsMade() const {
        return std::filesystem::exists(packageFolder() / formulawords::kMarkerFileName);
    }
};

TEST_F(Formulas, EachFormulaIsHeardAsAFormulaByItsWordsGivenWhileTheChapterIsShown) {
    ASSERT_TRUE(mathspeech::Engine(mathspeech::Engine::InHelper{}).available());
    installBook(mathBook());
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return !form.EmbeddedWB1->Busy() && landedOn(form, "Formule"); }));
        // Until the words come, a formula is heard by the book's words or
        // its text; they come to the document shown, which is not loaded
        // again: the reader stays where the landing put them.
        script(form, "window.__notLoadedAgain = true");
        ASSERT_TRUE(gui::waitFor([&] { return formulasHaveWords(form); }, std::chrono::seconds(30)));
        EXPECT_EQ(script(form, "String(window.__notLoadedAgain)"), "true");
        EXPECT_TRUE(landedOn(form, "Formule"));
        // The engine's words; the book's alttext and label kept.
        EXPECT_EQ(formulaNames(form),
                  named({kEquationWords, "x quadrato", "pi greco", "e di Eulero", "radice quadrata di b"}));
        // Of a switch, the MathML is shown and the picture standing in for
        // it is not, to the eye or to the screen reader.
        EXPECT_EQ(script(form, "String(document.querySelector('img').getClientRects().length)"), "0");
        EXPECT_NE(script(form, "String(document.getElementsByTagNameNS(" + kFormulasNs +
                                   ", 'msqrt')[0].getClientRects().length)"),
                  "0");
        // Read aloud speaks the same words.
        speech::ViewReadingPage page(*form.EmbeddedWB1);
        const std::optional<speech::PageText> text = page.text(std::nullopt);
        ASSERT_TRUE(text);
        std::string aloud;
        for (const speech::PagePiece& piece : text->pieces)
            if (piece.kind == speech::PagePiece::Kind::Formula)
                aloud += (aloud.empty() ? "" : " | ") + text::utf16ToUtf8(speech::formulaWords(piece));
        EXPECT_EQ(aloud, kEquationWords + " | x quadrato | pi greco | e di Eulero | radice quadrata di b");
        // The other chapters get theirs meanwhile, written into their files:
        // a chapter reached later has them as it is shown.
        ASSERT_TRUE(gui::waitFor([&] { return allWordsMade(); }, std::chrono::seconds(30)));
        for (const char* next : {"Parole", "Radici"}) {
            gui::menuCommand(form, wxS("Leggi"), wxS("Capitolo successivo"));
            ASSERT_TRUE(gui::waitFor([&] { return !form.EmbeddedWB1->Busy() && heading(form) == next; })) << next;
        }
        EXPECT_EQ(formulaNames(form), named({"radice cubica di x"}));
    });
    // The next opening finds every chapter with its words: nothing is left
    // to make, and the first chapter has them as it is shown.
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return !form.EmbeddedWB1->Busy() && pageHasFocus(form); }));
        EXPECT_TRUE(formulasHaveWords(form));
    });
}

TEST_F(Formulas, FormulasTakeTheZoomAndTheSchemesColours) {
    installBook(mathBook());
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        const std::string probe =
            "(function () { var mi = document.getElementsByTagNameNS(" + kFormulasNs + ", 'mi')[0];"
            " var s = getComputedStyle(mi); return parseFloat(s.fontSize) + ' ' + s.color; })()";
        const std::string atHundred = script(form, probe);
        const double size = std::stod(atHundred);
        form.EmbeddedWB1->setReaderStyle({200, ColourScheme::Black});
        ASSERT_TRUE(gui::waitFor([&] { return script(form, probe) != atHundred; }));
        const std::string zoomed = script(form, probe);
        EXPECT_NEAR(std::stod(zoomed), size * 2, 1.0) << atHundred << " -> " << zoomed;
        EXPECT_EQ(zoomed.substr(zoomed.find(' ') + 1), "rgb(255, 255, 255)");
    });
}

TEST_F(Formulas, EsploraFormulaStepsThroughAFractionAndEscGoesBackToReading) {
    installBook(mathBook());
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        viewer::HtmlView& view = *form.EmbeddedWB1;
        // The reader on the heading before the block formula: the formula
        // meant is the next one, the first of the chapter after the caret.
        ASSERT_TRUE(view.landOnId("inizio"));
        gui::menuCommand(form, wxS("Leggi"), wxS("Esplora formula"));
        EXPECT_EQ(landingText(form), kEquationWords);
        struct Press {
            int key;
            std::string heard;  // the part spoken; empty: the part stays
        };
        const Press presses[] = {
            {WXK_RIGHT, ""},  // the whole formula has no part beside it
            {WXK_DOWN, "y"},
            {WXK_RIGHT, "uguale a"},
            {WXK_RIGHT, "frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato"},
            {WXK_DOWN, "numeratore a pi\xC3\xB9 1"},
            {WXK_RIGHT, "denominatore x quadrato"},
            {WXK_UP, "frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato"},
        };
        std::string last = kEquationWords;
        for (const Press& p : presses) {
            gui::pressKey(form.EmbeddedWB1, p.key);
            if (!p.heard.empty()) last = p.heard;
            EXPECT_TRUE(gui::waitFor([&] { return landingText(form) == last; })) << last;
            EXPECT_TRUE(pageHasFocus(form));
        }
        // Back on the formula, heard whole as the reader lands on it; the
        // arrows read the text again.
        gui::pressKey(form.EmbeddedWB1, WXK_ESCAPE);
        EXPECT_TRUE(gui::waitFor([&] { return landingText(form) == named({kEquationWords}); }));
        gui::pressKey(form.EmbeddedWB1, WXK_DOWN);
        EXPECT_TRUE(gui::waitFor([&] {
            return script(form, "String(window.getSelection().anchorNode.parentNode.id)") == "dopo";
        }));
        // From the line after it, the formula meant is the next one; exploring
        // ends when a new chapter is shown, and after the book is closed its
        // engine starts again.
        gui::menuCommand(form, wxS("Leggi"), wxS("Esplora formula"));
        EXPECT_EQ(landingText(form), "x quadrato") << "the engine's words, not the name";
        gui::menuCommand(form, wxS("Leggi"), wxS("Capitolo successivo"));
        ASSERT_TRUE(gui::waitFor([&] { return !view.Busy() && landedOn(form, "Parole"); }));
        gui::pressKey(form.EmbeddedWB1, WXK_DOWN);
        EXPECT_TRUE(gui::waitFor([&] {
            return script(form, "window.getSelection().anchorNode.parentNode.localName") == "p";
        })) << "no longer exploring: the caret reads on";
        // A chapter without formulas says so, and the reader stays.
        wxTEST_DIALOG(gui::menuCommand(form, wxS("Leggi"), wxS("Esplora formula")),
                      gui::ExpectMessage(wxS("Nessuna formula in questo capitolo."), wxS("Attenzione"), wxID_OK,
                                         wxICON_INFORMATION));
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
    });
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        gui::menuCommand(form, wxS("Leggi"), wxS("Capitolo precedente"));
        ASSERT_TRUE(gui::waitFor([&] { return !form.EmbeddedWB1->Busy() && heading(form) == "Formule"; }));
        gui::menuCommand(form, wxS("Leggi"), wxS("Esplora formula"));
        EXPECT_EQ(landingText(form), kEquationWords);
    });
}

}  // namespace
