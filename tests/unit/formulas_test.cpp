#include "testfolder.h"
#include "epub/chapterprep.h"
#include "epub/formulas.h"
#include "epub/mathspeech.h"

#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kMathNs = " xmlns=\"http://www.w3.org/1998/Math/MathML\"";

std::string math(const std::string& inner, const std::string& attributes = "") {
    return "<math" + kMathNs + attributes + ">" + inner + "</math>";
}

// One engine for the whole file: starting it costs a few hundred milliseconds.
mathspeech::Engine& engine() {
    static mathspeech::Engine shared;
    return shared;
}

std::string readFile(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(fileio::tryReadWholeFile(p, bytes));
    return bytes;
}

TEST(MathSpeech, FormulasAreSpokenInItalianWords) {
    ASSERT_TRUE(engine().available()) << "Speech Rule Engine is missing from " << mathspeech::programFolder();
    struct Case {
        const char* construct;
        std::string mathml;
        std::string words;
    };
    const Case cases[] = {
        {"fraction", math("<mfrac><mi>a</mi><mi>b</mi></mfrac>"), "a fratto b"},
        {"numeric fraction", math("<mfrac><mn>1</mn><mn>2</mn></mfrac>"), "un mezzo"},
        {"square root", math("<msqrt><mi>x</mi></msqrt>"), "radice quadrata di x"},
        {"cube root", math("<mroot><mi>x</mi><mn>3</mn></mroot>"), "radice cubica di x"},
        {"square", math("<msup><mi>x</mi><mn>2</mn></msup>"), "x quadrato"},
        {"power", math("<msup><mi>e</mi><mi>n</mi></msup>"), "e alla n-esima potenza"},
        {"subscript", math("<msub><mi>x</mi><mn>1</mn></msub>"), "x pedice 1"},
        {"sum with limits",
         math("<munderover><mo>\xE2\x88\x91</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover>"
              "<mi>i</mi>"),
         "il sommatoria da i uguale a 1 a n di i"},
        {"matrix",
         math("<mrow><mo>(</mo><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd></mtr><mtr><mtd><mn>3</mn>"
              "</mtd><mtd><mn>4</mn></mtd></mtr></mtable><mo>)</mo></mrow>"),
         "matrice 2 per 2 Riga 1: 1 2 Riga 2: 3 4"},
        {"equation with a fraction",
         math("<mi>y</mi><mo>=</mo><mfrac><mrow><mi>a</mi><mo>+</mo><mn>1</mn></mrow><msup><mi>x</mi><mn>2</mn>"
              "</msup></mfrac>"),
         "y uguale a frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine().speak(c.mathml).value_or("(none)"), c.words) << c.construct;
}

TEST(MathSpeech, WalkerStepsIntoAFractionsParts) {
    ASSERT_TRUE(engine().available());
    using mathspeech::Step;
    EXPECT_FALSE(engine().step(Step::Down)) << "no formula walked yet";
    const std::string equation = math(
        "<mi>y</mi><mo>=</mo><mfrac><mrow><mi>a</mi><mo>+</mo><mn>1</mn></mrow><msup><mi>x</mi><mn>2</mn></msup>"
        "</mfrac>");
    const std::string whole = "y uguale a frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato";
    EXPECT_EQ(engine().walk(equation).value_or(""), whole);
    struct Move {
        Step step;
        std::optional<std::string> words;
    };
    const Move moves[] = {
        {Step::Down, "y"},
        {Step::Down, std::nullopt},  // a token has no parts
        {Step::Right, "uguale a"},
        {Step::Right, "frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato"},
        {Step::Down, "numeratore a pi\xC3\xB9 1"},
        {Step::Right, "denominatore x quadrato"},
        {Step::Up, "frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato"},
        {Step::Up, whole},
        {Step::Up, std::nullopt},  // out of the whole formula there is nothing
    };
    int n = 0;
    for (const Move& m : moves) EXPECT_EQ(engine().step(m.step), m.words) << "move " << ++n;
}

TEST(MathSpeech, AnEngineThatIsNotThereSpeaksNothing) {
    TestFolder folder;
    mathspeech::Engine missing(folder.str());
    EXPECT_FALSE(missing.available());
    EXPECT_FALSE(missing.speak(math("<mi>x</mi>")));
    EXPECT_FALSE(missing.walk(math("<mi>x</mi>")));
}

TEST(MathSpeech, TheHelperProcessSpeaksAsTheEngineDoes) {
    mathspeech::Engine helper{mathspeech::Engine::InHelper{}};
    ASSERT_TRUE(helper.available()) << mathspeech::helperProgram();
    const std::string fraction = math("<mfrac><mi>a</mi><mi>b</mi></mfrac>");
    EXPECT_EQ(helper.speak(fraction), engine().speak(fraction));
    EXPECT_EQ(helper.speak("<math><mfrac><mi>a</mi></math>"), std::nullopt) << "ill-formed";
    EXPECT_EQ(helper.walk(fraction).value_or(""), "a fratto b");
    EXPECT_EQ(helper.step(mathspeech::Step::Down).value_or(""), "numeratore a");
    TestFolder empty;
    EXPECT_FALSE(mathspeech::Engine(mathspeech::Engine::InHelper{empty / "ravelund-mathspeech"}).available());
}

TEST(Formulas, FoundWhereverTheChapterHasThem) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mathml;
    };
    const Case cases[] = {
        {"plain", "<p>a " + math("<mi>x</mi>") + " b</p>", {math("<mi>x</mi>")}},
        {"prefixed", "<p><m:math xmlns:m=\"ns\"><m:mi>x</m:mi></m:math></p>",
         {"<math xmlns:m=\"ns\"><mi>x</mi></math>"}},
        {"nested formula is part of the outer",
         "<math><mrow><math><mi>y</mi></math></mrow></math><math><mn>2</mn></math>",
         {"<math><mrow><math><mi>y</mi></math></mrow></math>", "<math><mn>2</mn></math>"}},
        {"in a comment, CDATA or instruction", "<!-- <math>a</math> --><![CDATA[<math>b</math>]]><?pi <math>?>", {}},
        {"empty element", "<p><math alttext=\"x\"/></p>", {"<math alttext=\"x\"/>"}},
        {"quoted > in an attribute", "<math alttext=\"a > b\"><mi>a</mi></math>",
         {"<math alttext=\"a > b\"><mi>a</mi></math>"}},
        {"without end tag", "<p><math><mi>x</mi></p>", {"<math><mi>x</mi></p>"}},
        {"other names", "<mathx/><p:mathematics/><svg:math2/>", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const formulas::Formula& f : formulas::findFormulas(c.text)) found.push_back(f.mathml);
        EXPECT_EQ(found, c.mathml) << c.what;
    }
}

TEST(Formulas, LabelsKeepTheBooksWordsAndGiveTheOthersTheEngines) {
    const formulas::Speaker speaker = [](std::string_view mathml) -> std::optional<std::string> {
        if (mathml.find("<mfrac") != std::string_view::npos) return "frazione \"a\" & b";
        return std::nullopt;  // the engine cannot read it
    };
    struct Case {
        const char* what;
        std::string chapter;
        std::string labelled;
    };
    const Case cases[] = {
        {"engine's words, escaped", "<p><math><mfrac/></math></p>",
         "<p><math aria-label=\"frazione &quot;a&quot; &amp; b\"><mfrac/></math></p>"},
        {"alttext kept", "<math alttext=\"x  al quadrato\"><mfrac/></math>",
         "<math alttext=\"x  al quadrato\" aria-label=\"x al quadrato\"><mfrac/></math>"},
        {"aria-label kept, even empty", "<math aria-label=\"\"><mfrac/></math><math aria-label=\"y\"/>",
         "<math aria-label=\"\"><mfrac/></math><math aria-label=\"y\"/>"},
        {"damaged MathML gets its text", "<math><mi>x</mi><mo>+</mo><mfenced><mn>1</mn></math>",
         "<math aria-label=\"x + 1\"><mi>x</mi><mo>+</mo><mfenced><mn>1</mn></math>"},
        {"empty element", "<math alttext=\"pi\"/>", "<math alttext=\"pi\" aria-label=\"pi\"/>"},
        {"prefixed", "<m:math><m:mfrac/></m:math>", "<m:math aria-label=\"frazione &quot;a&quot; &amp; b\"><m:mfrac/></m:math>"},
    };
    for (const Case& c : cases) EXPECT_EQ(formulas::labelFormulas(c.chapter, speaker).bytes, c.labelled) << c.what;
    // Without the engine only the book's words are given.
    EXPECT_EQ(formulas::labelFormulas("<math><mfrac/></math><math alttext=\"x\"/>", {}).bytes,
              "<math><mfrac/></math><math alttext=\"x\" aria-label=\"x\"/>");
}

TEST(Formulas, AUtf16ChapterKeepsItsEncoding) {
    const std::u16string text = u"<p>\u00e8 <math alttext=\"z\"/></p>";
    std::string le = "\xFF\xFE";
    for (const char16_t unit : text) {
        le.push_back(static_cast<char>(unit & 0xFF));
        le.push_back(static_cast<char>(unit >> 8));
    }
    const std::string labelled = formulas::labelFormulas(le, {}).bytes;
    std::string expected = "\xFF\xFE";
    for (const char16_t unit : std::u16string(u"<p>\u00e8 <math alttext=\"z\" aria-label=\"z\"/></p>")) {
        expected.push_back(static_cast<char>(unit & 0xFF));
        expected.push_back(static_cast<char>(unit >> 8));
    }
    EXPECT_EQ(labelled, expected);
}

TEST(Formulas, EveryPrefixOfAChapterIsReadWithoutFault) {
    const std::string chapter =
        "<?xml version=\"1.0\"?><html><body><!-- c --><p>a <m:math alttext='q\"'><m:mfrac><m:mi>x</m:mi>"
        "<m:mn>2</m:mn></m:mfrac></m:math></p><![CDATA[x]]><math aria-label=\"l\"><mi>y</mi></math>"
        "<math><msqrt><mi>z</mi></msqrt></math></body></html>";
    const formulas::Speaker speaker = [](std::string_view) { return std::optional<std::string>("parole"); };
    for (size_t n = 0; n <= chapter.size(); ++n) {
        const formulas::Labelled labelled = formulas::labelFormulas(chapter.substr(0, n), speaker);
        EXPECT_LE(labelled.labelled, labelled.formulas);
        EXPECT_GE(labelled.bytes.size(), n);
    }
}

TEST(Formulas, ChaptersAreLabelledOnceAtTheirPreparation) {
    TestFolder book;
    const std::string package = book.str() + "/OEBPS/";
    const std::string chapter = "<html><head></head><body><p>Retta: " +
                                math("<mi>y</mi><mo>=</mo><mfrac><mi>a</mi><mi>b</mi></mfrac>") +
                                "</p><p>" + math("<mi>x</mi>", " alttext=\"x\"") + "</p></body></html>";
    writeFile(package + "Text/c1.xhtml", chapter);
    writeFile(package + "Text/c2.xhtml", "<html><head></head><body><p>Senza formule.</p></body></html>");
    chapterprep::TextEncoding last = chapterprep::TextEncoding::Ansi;

    // Without the engine: the book's words only, and the formulas marker
    // waits for an engine.
    TestFolder noEngine;
    mathspeech::Engine missing(noEngine.str());
    chapterprep::Preparation done = chapterprep::setUTF8(package, {"Text/c1.xhtml", "Text/c2.xhtml"}, last, missing);
    EXPECT_TRUE(done.prepared);
    EXPECT_EQ(done.formulasLabelled, 1);
    EXPECT_FALSE(fs::exists(package + std::string(chapterprep::kFormulasMarkerFileName)));
    std::string text = readFile(package + "Text/c1.xhtml");
    EXPECT_NE(text.find("alttext=\"x\" aria-label=\"x\""), std::string::npos) << text;
    EXPECT_EQ(text.find("fratto"), std::string::npos) << text;

    // With it, at the next opening: the rest, once; the chapters' text is
    // not prepared a second time.
    ASSERT_TRUE(engine().available());
    done = chapterprep::setUTF8(package, {"Text/c1.xhtml", "Text/c2.xhtml"}, last, engine());
    EXPECT_FALSE(done.prepared);
    EXPECT_EQ(done.formulasLabelled, 1);
    EXPECT_TRUE(fs::exists(package + std::string(chapterprep::kFormulasMarkerFileName)));
    text = readFile(package + "Text/c1.xhtml");
    EXPECT_NE(text.find(" aria-label=\"y uguale a a fratto b\">"), std::string::npos) << text;
    size_t metas = 0;
    for (size_t at = text.find("<meta"); at != std::string::npos; at = text.find("<meta", at + 1)) ++metas;
    EXPECT_EQ(metas, 1u);

    const std::string before = readFile(package + "Text/c1.xhtml");
    done = chapterprep::setUTF8(package, {"Text/c1.xhtml", "Text/c2.xhtml"}, last, engine());
    EXPECT_EQ(done.formulasLabelled, 0);
    EXPECT_EQ(readFile(package + "Text/c1.xhtml"), before);
}

}  // namespace
