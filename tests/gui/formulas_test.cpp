// Formulas in a book the test builds: each heard by its words (the
// accessible name the view gives it), the book's own words kept, a picture
// standing in for a formula not heard twice, the zoom and the scheme's
// colours reaching it, and "Esplora formula" stepping through a fraction.
#include <string>

#include "readingwindow.h"
#include "epub/mathspeech.h"
#include "viewer/formulaexplorer_ui.h"
#include "viewer/stylesheet.h"

namespace {

const std::string kMath = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"";
const std::string kEquation = kMath +
                              " display=\"block\"><mi>y</mi><mo>=</mo><mfrac><mrow><mi>a</mi><mo>+</mo><mn>1</mn></mrow>"
                              "<msup><mi>x</mi><mn>2</mn></msup></mfrac></math>";
const std::string kEquationWords = "y uguale a frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato";

fixture::Book mathBook() {
    fixture::Book book;
    fixture::Chapter chapter;
    chapter.href = "Text/cap1.xhtml";
    chapter.label = "Formule";
    chapter.body =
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
    book.chapters.push_back(chapter);
    return book;
}

class Formulas : public gui::ReadingWindowTest {
protected:
    // What the view gives the screen reader for each formula, in document order.
    static std::string formulaNames(TShowBookForm& form) {
        return script(form,
                  "Array.prototype.map.call(document.getElementsByTagNameNS('http://www.w3.org/1998/Math/MathML',"
                  " 'math'), function (m) { return m.getAttribute('aria-label'); }).join(' | ')");
    }
};

TEST_F(Formulas, EachFormulaIsHeardByItsWords) {
    ASSERT_TRUE(mathspeech::Engine(mathspeech::Engine::InHelper{}).available());
    installBook(mathBook());
    read([&](TShowBookForm& form) {
        const bool isReady = ready(form);
        ASSERT_TRUE(isReady) << form.paginated() << pageHasFocus(form) << gui::hasFocus(form.EmbeddedWB1->webView()) << script(form, "String(document.hasFocus())") << script(form, "document.body ? document.body.textContent.slice(0,300) : 'nobody'");
        // The engine's words; the book's alttext and label kept.
        EXPECT_EQ(formulaNames(form), kEquationWords + " | x quadrato | pi greco | e di Eulero | "
                                                        "radice quadrata di b");
        // Of a switch, the MathML is shown and the picture standing in for
        // it is not, to the eye or to the screen reader.
        EXPECT_EQ(script(form, "String(document.querySelector('img').getClientRects().length)"), "0");
        EXPECT_NE(script(form, "String(document.getElementsByTagNameNS('http://www.w3.org/1998/Math/MathML',"
                               " 'msqrt')[0].getClientRects().length)"),
                  "0");
    });
}

TEST_F(Formulas, FormulasTakeTheZoomAndTheSchemesColours) {
    installBook(mathBook());
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        const std::string probe =
            "(function () { var mi = document.getElementsByTagNameNS('http://www.w3.org/1998/Math/MathML', 'mi')[0];"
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

TEST_F(Formulas, ExploringStepsThroughAFractionAndEscGoesBackToReading) {
    installBook(mathBook());
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        viewer::HtmlView& view = *form.EmbeddedWB1;
        viewer::FormulaExplorer explorer(view);
        // The reader on the line after the block formula: the formula meant
        // is the next one, the first of the chapter after the caret.
        ASSERT_TRUE(view.landOnId("inizio"));
        ASSERT_TRUE(explorer.start());
        EXPECT_TRUE(explorer.exploring());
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
            viewer::ViewKey key{p.key};
            EXPECT_TRUE(explorer.handleKey(key));
            EXPECT_EQ(key.keyCode, 0) << "the key stays with the explorer";
            if (!p.heard.empty()) last = p.heard;
            EXPECT_EQ(landingText(form), last);
            EXPECT_TRUE(pageHasFocus(form));
        }
        viewer::ViewKey escape{WXK_ESCAPE};
        EXPECT_TRUE(explorer.handleKey(escape));
        EXPECT_FALSE(explorer.exploring());
        // Back on the formula, heard whole as the reader lands on it.
        EXPECT_EQ(landingText(form), kEquationWords);
        viewer::ViewKey down{WXK_DOWN};
        EXPECT_FALSE(explorer.handleKey(down));
        EXPECT_EQ(down.keyCode, WXK_DOWN);
        // After the book is closed the explorer starts its engine again.
        explorer.release();
        ASSERT_TRUE(explorer.start());
        EXPECT_EQ(landingText(form), kEquationWords);
    });
}

}  // namespace
