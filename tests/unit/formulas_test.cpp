/*
 * Tests the MathML support end to end: an engine that turns MathML into Italian words and walks a
 * formula's parts, run in this process or in a helper process; the search for formulas in chapter
 * text; the labelling that adds an aria-label from the book's own words or from the engine; the
 * one-time rewriting of chapter files; the JSON form of what was given; and the queue that orders
 * a book's chapters for that work. The engine tests share one engine, and its walk state carries
 * from walk() to step(). Helper requests are answered asynchronously: the test polls the helper's
 * output before reading answer(). The queue tests share a fixture whose spine mixes real chapters
 * with a picture, a repeated file and a path outside the package.
 */
#include "testfolder.h"
#include "epub/chapterprep.h"
#include "epub/formulas.h"
#include "epub/formulawords.h"
#include "epub/mathspeech.h"

#include "platform/fileio.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <poll.h>

namespace fs = std::filesystem;

namespace {

// Pasted into every formula that math() builds; the chapter-file test looks for it again to find
// the rewritten start tag.
const std::string kMathNs = " xmlns=\"http://www.w3.org/1998/Math/MathML\"";

// Extra attributes must start with a space: math("<mi>x</mi>", " alttext=\"ics\"") gives <math
// xmlns="..." alttext="ics"><mi>x</mi></math>.
std::string math(const std::string& inner, const std::string& attributes = "") {
    return "<math" + kMathNs + attributes + ">" + inner + "</math>";
}

// One engine for the whole file: starting it costs a few hundred milliseconds.
mathspeech::Engine& engine() {
    // A function-local static is built on first use and then shared by every test here, so a walk
    // begun in one test is still there for the next.
    static mathspeech::Engine shared;
    return shared;
}

// A failed read is recorded as a non-fatal failure and yields an empty string, so the test goes on
// and fails on the comparison.
std::string readFile(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(fileio::tryReadWholeFile(p, bytes));
    return bytes;
}

// The assertion stops here if the engine's program cannot be found, naming the folder it was
// looked for in.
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
    // value_or("(none)") makes a missing answer show as a readable word in the failure, with the
    // construct's name beside it.
    for (const Case& c : cases) EXPECT_EQ(engine().speak(c.mathml).value_or("(none)"), c.words) << c.construct;
}

TEST(MathSpeech, WalkerStepsIntoAFractionsParts) {
    ASSERT_TRUE(engine().available());
    using mathspeech::Step;
    // Stepping needs a formula put under walk first; the shared engine has only been asked to
    // speak, so there is nothing to move in.
    EXPECT_FALSE(engine().step(Step::Down)) << "no formula walked yet";
    const std::string equation = math(
        "<mi>y</mi><mo>=</mo><mfrac><mrow><mi>a</mi><mo>+</mo><mn>1</mn></mrow><msup><mi>x</mi><mn>2</mn></msup>"
        "</mfrac>");
    const std::string whole = "y uguale a frazione con numeratore a pi\xC3\xB9 1 e denominatore x quadrato";
    // walk() speaks the whole formula and leaves the cursor on it, so the first Down lands on its
    // first part, y.
    EXPECT_EQ(engine().walk(equation).value_or(""), whole);
    struct Move {
        Step step;
        std::optional<std::string> words;
    };
    // The cursor only moves when a step succeeds: after the failed Down on y, Right still goes
    // from y to its sibling "uguale a"; Up from the fraction returns to the whole, and one more Up
    // fails.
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
    // Each failure names its move, counting from 1.
    for (const Move& m : moves) EXPECT_EQ(engine().step(m.step), m.words) << "move " << ++n;
}

TEST(MathSpeech, AnEngineThatIsNotThereSpeaksNothing) {
    TestFolder folder;
    // An empty folder as the engine's program folder: it is not available, and both speak and walk
    // return empty optionals.
    mathspeech::Engine missing(folder.str());
    EXPECT_FALSE(missing.available());
    EXPECT_FALSE(missing.speak(math("<mi>x</mi>")));
    EXPECT_FALSE(missing.walk(math("<mi>x</mi>")));
}

TEST(MathSpeech, TheHelperProcessSpeaksAsTheEngineDoes) {
    // InHelper runs the engine in a separate program, found through helperProgram(); its words
    // must match the in-process engine's for the same formula.
    mathspeech::Engine helper{mathspeech::Engine::InHelper{}};
    ASSERT_TRUE(helper.available()) << mathspeech::helperProgram();
    const std::string fraction = math("<mfrac><mi>a</mi><mi>b</mi></mfrac>");
    EXPECT_EQ(helper.speak(fraction), engine().speak(fraction));
    // The mfrac is never closed, so the helper answers nothing instead of words.
    EXPECT_EQ(helper.speak("<math><mfrac><mi>a</mi></math>"), std::nullopt) << "ill-formed";
    EXPECT_EQ(helper.walk(fraction).value_or(""), "a fratto b");
    // The helper also keeps its walk state between calls: after walking the fraction, Down reaches
    // its numerator.
    EXPECT_EQ(helper.step(mathspeech::Step::Down).value_or(""), "numeratore a");
    TestFolder empty;
    // Pointed at a helper program that does not exist, the engine reports itself unavailable.
    EXPECT_FALSE(mathspeech::Engine(mathspeech::Engine::InHelper{empty / "ravelund-mathspeech"}).available());
}

TEST(Formulas, FoundWhereverTheChapterHasThem) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mathml;
    };
    // The prefix is dropped from element names while its xmlns:m attribute stays; an inner math
    // stays inside the outer one; text inside comments, CDATA and processing instructions is
    // skipped; a quoted > does not end the start tag; a formula without an end tag runs to the end
    // of the text; names that only begin with math are not formulas.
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
    // The fake engine has words for any formula holding an mfrac and none for the rest; its words
    // contain a quote and an ampersand to test escaping.
    const formulas::Speaker speaker = [](std::string_view mathml) -> std::optional<std::string> {
        if (mathml.find("<mfrac") != std::string_view::npos) return "frazione \"a\" & b";
        return std::nullopt;  // the engine cannot read it
    };
    struct Case {
        const char* what;
        std::string chapter;
        std::string labelled;
    };
    // Words come from, in this order: an existing aria-label, left as it is even when empty; an
    // alttext, with runs of spaces squeezed ("x  al quadrato" becomes "x al quadrato"); the
    // engine; and, for the damaged formula the engine cannot read, its token text joined by
    // spaces, "x + 1".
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
    // UTF-16 little endian with its byte order mark: each unit is written low byte then high byte,
    // so '<' (0x003C) becomes 3C 00. The labelled result must come back in the same encoding with
    // the mark kept.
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

// Every prefix, from empty to whole, cuts the text inside a declaration, comment, quoted
// attribute, tag or CDATA in turn.
TEST(Formulas, EveryPrefixOfAChapterIsReadWithoutFault) {
    const std::string chapter =
        "<?xml version=\"1.0\"?><html><body><!-- c --><p>a <m:math alttext='q\"'><m:mfrac><m:mi>x</m:mi>"
        "<m:mn>2</m:mn></m:mfrac></m:math></p><![CDATA[x]]><math aria-label=\"l\"><mi>y</mi></math>"
        "<math><msqrt><mi>z</mi></msqrt></math></body></html>";
    const formulas::Speaker speaker = [](std::string_view) { return std::optional<std::string>("parole"); };
    for (size_t n = 0; n <= chapter.size(); ++n) {
        const formulas::Labelled labelled = formulas::labelFormulas(chapter.substr(0, n), speaker);
        // The count of formulas labelled never exceeds the entries given, and since labelling only
        // inserts attributes the output is never shorter than its input.
        EXPECT_LE(labelled.labelled, static_cast<int>(labelled.given.size()));
        EXPECT_GE(labelled.bytes.size(), n);
    }
}

TEST(Formulas, AChapterFileGetsItsWordsOnce) {
    TestFolder book;
    const fs::path file = book.path() / "Text" / "c1.xhtml";
    const std::string chapter = "<html><body><p>Retta: " + math("<mi>y</mi><mo>=</mo><mfrac><mi>a</mi><mi>b</mi></mfrac>") +
                                "</p><p>" + math("<mi>x</mi>", " alttext=\"ics\"") + " e " +
                                math("<mi>e</mi>", " aria-label=\"e di Eulero\"") + "</p></body></html>";
    writeFile(file, chapter);
    const formulas::Speaker speaker = [](std::string_view mathml) -> std::optional<std::string> {
        if (mathml.find("<mfrac") != std::string_view::npos) return "y uguale a a fratto b";
        return std::nullopt;
    };
    using formulas::Given;
    // One Given per formula, in chapter order: the words newly written (empty when the formula
    // already had an aria-label) and the formula's text, its tokens run together ("y=ab").
    EXPECT_EQ(formulas::labelChapterFile(file, speaker),
              (std::vector<Given>{{"y uguale a a fratto b", "y=ab"}, {"ics", "x"}, {"", "e"}}));
    const std::string labelled = readFile(file);
    EXPECT_NE(labelled.find("<math" + kMathNs + " aria-label=\"y uguale a a fratto b\">"), std::string::npos) << labelled;
    // Done once: the words stay, and the file is not written again.
    EXPECT_EQ(formulas::labelChapterFile(file, speaker),
              (std::vector<Given>{{"", "y=ab"}, {"", "x"}, {"", "e"}}));
    EXPECT_EQ(readFile(file), labelled);
    // A speaker that fails half way (the program gone) leaves the file whole.
    const fs::path other = book.path() / "Text" / "c2.xhtml";
    writeFile(other, chapter);
    // The exception passes out of labelChapterFile, and the chapter on disk is still byte for byte
    // the original.
    const formulas::Speaker failing = [](std::string_view) -> std::optional<std::string> { throw std::runtime_error("via"); };
    EXPECT_THROW(formulas::labelChapterFile(other, failing), std::runtime_error);
    EXPECT_EQ(readFile(other), chapter);
    // A missing chapter yields an empty list, while a folder in its place is a FileError.
    EXPECT_TRUE(formulas::labelChapterFile(book.path() / "Text" / "assente.xhtml", speaker).empty());
    EXPECT_THROW(formulas::labelChapterFile(book.path() / "Text", speaker), fileio::FileError) << "a folder";
}

TEST(Formulas, WhatFormulasWereGivenIsReadBackWholeOrNotAtAll) {
    // The fields hold a quote, a backslash, empty strings and non-ASCII bytes, all of which must
    // survive the round trip.
    const std::vector<formulas::Given> given = {{"a fratto \"b\"", "a/b"}, {"", "x\\y"}, {"\xC3\xA8", ""}};
    const std::string json = formulas::givenToJson(given);
    EXPECT_EQ(formulas::givenFromJson(json), given);
    // Every strict prefix of valid JSON is rejected as a whole, never read back in part.
    for (size_t n = 0; n < json.size(); ++n) EXPECT_EQ(formulas::givenFromJson(json.substr(0, n)), std::nullopt) << n;
    for (const std::string bad : {"{}", "[1]", "[[\"a\"]]", "[[\"a\",2]]", "null"})
        EXPECT_EQ(formulas::givenFromJson(bad), std::nullopt) << bad;
    // An empty array is a valid answer, an empty list, unlike the wrong shapes above, which give
    // nullopt.
    EXPECT_EQ(formulas::givenFromJson("[]"), std::vector<formulas::Given>());
}

// Waits for the helper's answer as the program does, from its output.
bool answerComes(mathspeech::Engine& helper) {
    // poll() returns 1 once the helper's output descriptor is ready, which includes the helper
    // hanging up; a wait of 60000 ms, one minute, that runs out returns 0.
    pollfd output{helper.answerSource(), POLLIN, 0};
    return ::poll(&output, 1, 60000) == 1;
}

TEST(MathSpeech, TheHelperWritesAChaptersWordsWhileTheProgramGoesOn) {
    TestFolder book;
    const fs::path file = book.path() / "c1.xhtml";
    const std::string fraction = math("<mi>y</mi><mo>=</mo><mfrac><mi>a</mi><mi>b</mi></mfrac>");
    writeFile(file, "<html><body><p>" + fraction + " e " + fraction + " e " + math("<mi>z</mi>", " alttext=\"zeta\"") +
                        "</p></body></html>");
    mathspeech::Engine helper{mathspeech::Engine::InHelper{}};
    // The request only hands the path to the helper; the answer is waited for separately, so the
    // caller can go on meanwhile.
    ASSERT_TRUE(helper.requestChapterWords(fileio::fromPath(file)));
    ASSERT_TRUE(answerComes(helper));
    const std::optional<std::string> answer = helper.answer();
    ASSERT_TRUE(answer);
    using formulas::Given;
    // The same formula twice gets its words both times, and the alttext "zeta" is given as the
    // book's words.
    EXPECT_EQ(formulas::givenFromJson(*answer),
              (std::vector<Given>{{"y uguale a a fratto b", "y=ab"}, {"y uguale a a fratto b", "y=ab"}, {"zeta", "z"}}));
    EXPECT_NE(readFile(file).find("aria-label=\"y uguale a a fratto b\""), std::string::npos);
    // A chapter missing, or that cannot be read, is given nothing, and the
    // helper goes on.
    for (const std::string& path : {book / "assente.xhtml", book.str()}) {
        ASSERT_TRUE(helper.requestChapterWords(path));
        ASSERT_TRUE(answerComes(helper));
        EXPECT_EQ(helper.answer(), "[]") << path;
    }
    TestFolder empty;
    // With no helper program in that folder the request itself fails.
    EXPECT_FALSE(mathspeech::Engine(mathspeech::Engine::InHelper{empty / "ravelund-mathspeech"})
                     .requestChapterWords(fileio::fromPath(file)));
}

// The helper run without its engine: chapters that need no engine's words
// are answered all the same, a chapter that needs them is left as it was
// and answered with nothing, for an opening that has the engine.
TEST(MathSpeech, TheHelperLoadsItsEngineOnlyForAFormulaThatNeedsIt) {
    // The helper is run directly through the shell, with an engine folder that does not exist,
    // reading one JSON request per line and writing one JSON answer per line.
    TestFolder book;
    const fs::path plain = book.path() / "testo.xhtml";
    const fs::path named = book.path() / "con_nome.xhtml";
    const fs::path unnamed = book.path() / "senza_nome.xhtml";
    writeFile(plain, "<html><body><p>Nessuna formula.</p></body></html>");
    writeFile(named, "<html><body><p>" + math("<mi>z</mi>", " alttext=\"zeta\"") + "</p></body></html>");
    const std::string needing = "<html><body><p>" + math("<mfrac><mi>a</mi><mi>b</mi></mfrac>") + "</p></body></html>";
    writeFile(unnamed, needing);
    std::string requests;
    for (const fs::path& file : {plain, named, unnamed})
        requests += "[\"label\"," + json::quote(fileio::fromPath(file)) + "]\n";
    writeFile(book / "richieste", requests);
    const std::string command = "'" + mathspeech::helperProgram() + "' '" + book.str() + "/nessun_motore' < '" +
                                book.str() + "/richieste' > '" + book.str() + "/risposte'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The answers are JSON strings that hold JSON: "[]" for the chapter without formulas, the
    // alttext's words for the named one, and null for the chapter needing the engine.
    EXPECT_EQ(readFile(book / "risposte"), "\"[]\"\n\"[[\\\"zeta\\\",\\\"z\\\"]]\"\nnull\n");
    EXPECT_NE(readFile(named).find("aria-label=\"zeta\""), std::string::npos);
    EXPECT_EQ(readFile(unnamed), needing);
}

TEST(MathSpeech, AHelperLetGoInTheMiddleOfAChapterLeavesItWhole) {
    TestFolder book;
    std::string body;
    // Three hundred fractions make the chapter long enough for the helper to still be working when
    // it is destroyed.
    for (int i = 0; i < 300; ++i)
        body += "<p>" + math("<mfrac><mi>a</mi><mn>" + std::to_string(i) + "</mn></mfrac>") + "</p>";
    const std::string chapter = "<html><body>" + body + "</body></html>";
    const fs::path file = book.path() / "c1.xhtml";
    writeFile(file, chapter);
    {
        mathspeech::Engine helper{mathspeech::Engine::InHelper{}};
        ASSERT_TRUE(helper.requestChapterWords(fileio::fromPath(file)));
    }
    // The engine is gone only once its helper has ended: the chapter is as
    // it was, or every formula has its words, and no temporary file is left.
    const std::string after = readFile(file);
    const formulas::Speaker anything = [](std::string_view) { return std::optional<std::string>("parole"); };
    // Labelling again with a speaker that has words for everything labels nothing only if every
    // formula already has its aria-label, that is, the helper finished the whole chapter.
    EXPECT_TRUE(after == chapter || formulas::labelFormulas(after, anything).labelled == 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(book.path())) names.push_back(entry.path().filename().string());
    // Only the chapter remains in the folder, so no temporary file was left behind.
    EXPECT_EQ(names, std::vector<std::string>{"c1.xhtml"});
}

// A book of chapters for the order in which their formulas get words.
class FormulaWordsQueue : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(package()); }
    // The path ends with a slash, so the marker's file name is appended directly.
    std::string package() const { return folder_.str() + "/OEBPS/"; }
    epub::TMySpineList spine(const std::vector<std::pair<std::string, bool>>& hrefs) const {
        epub::TMySpineList list;
        for (const auto& [href, xhtml] : hrefs) list.Add(epub::TMySpine{href, xhtml});
        return list;
    }
    // Drains the queue: each chapter's file must be the path built from its href, and done() is
    // called before next() can give another.
    std::vector<int> order(formulawords::Queue& queue) const {
        std::vector<int> spines;
        while (const std::optional<formulawords::Queue::Chapter> chapter = queue.next()) {
            EXPECT_EQ(chapter->file, chapterprep::chapterFilePath(package(), hrefs_[static_cast<size_t>(chapter->spine)]));
            spines.push_back(chapter->spine);
            queue.done();
        }
        return spines;
    }
    // The marker file in the package folder records that every chapter of the book has its words.
    bool marked() const { return fs::exists(package() + std::string(formulawords::kMarkerFileName)); }

    TestFolder folder_;
    // Spine 0, 2 and 5 are chapters; 1 is a picture (marked not xhtml), 3 is the file of 0 again
    // with a fragment, and 4 leads outside the package, so only 0, 2 and 5 are ever handed out.
    std::vector<std::string> hrefs_ = {"Text/c0.xhtml", "Images/p.svg", "Text/c2.xhtml", "Text/c0.xhtml#x",
                                       "../../fuori.xhtml", "Text/c5.xhtml"};
    epub::TMySpineList book_ = spine({{hrefs_[0], true}, {hrefs_[1], false}, {hrefs_[2], true}, {hrefs_[3], true},
                                      {hrefs_[4], true}, {hrefs_[5], true}});
};

TEST_F(FormulaWordsQueue, TheChapterShownGoesFirstAndEveryChapterOnce) {
    // A picture, a chapter listed again and one outside the book are not
    // done; the chapter the reader is in comes next, once.
    struct Case {
        const char* what;
        std::vector<int> preferred;  // before the first chapter is taken
        std::vector<int> order;
    };
    // Preferences made before the first next() decide the order, the latest first: preferring 2
    // then 5 gives 5, 2, then the rest in spine order; preferring spines that are not real
    // chapters changes nothing.
    const Case cases[] = {
        {"spine order", {}, {0, 2, 5}},
        {"the one shown first", {5}, {5, 0, 2}},
        {"the latest shown first", {2, 5}, {5, 2, 0}},
        {"a picture, a repeat or a chapter outside is nothing to do", {1, 3, 4}, {0, 2, 5}},
    };
    for (const Case& c : cases) {
        // The marker from the previous case is removed, otherwise the new queue would start with
        // nothing to do.
        fs::remove(package() + std::string(formulawords::kMarkerFileName));
        formulawords::Queue queue(folder_.str(), package(), book_);
        for (const int spine : c.preferred) queue.prefer(spine);
        EXPECT_EQ(order(queue), c.order) << c.what;
        EXPECT_TRUE(queue.over());
        EXPECT_TRUE(marked()) << c.what;
    }
    // Marked: the next opening has nothing to do.
    formulawords::Queue again(folder_.str(), package(), book_);
    // A queue opened on a marked book is over at once and hands out no chapter.
    EXPECT_TRUE(again.over());
    EXPECT_FALSE(again.next());
}

TEST_F(FormulaWordsQueue, OneChapterAtATimeAndTheReaderMovesMeanwhile) {
    formulawords::Queue queue(folder_.str(), package(), book_);
    ASSERT_EQ(queue.next()->spine, 0);
    // While a chapter is out and done() has not been called, next() gives nothing.
    EXPECT_FALSE(queue.next()) << "one at a time";
    // Preferring the chapter in progress is ignored, so after done() spine 0 is not handed out
    // again.
    queue.prefer(0);  // the one being done is not done again
    queue.prefer(5);
    queue.done();
    EXPECT_EQ(order(queue), (std::vector<int>{5, 2}));
}

TEST_F(FormulaWordsQueue, WithoutTheEngineTheBookWaitsForALaterOpening) {
    formulawords::Queue queue(folder_.str(), package(), book_);
    ASSERT_TRUE(queue.next());
    // Giving up ends this queue without writing the marker, so a later opening starts the whole
    // book again in spine order.
    queue.giveUp();
    EXPECT_TRUE(queue.over());
    EXPECT_FALSE(queue.next());
    EXPECT_FALSE(marked());
    formulawords::Queue later(folder_.str(), package(), book_);
    EXPECT_EQ(order(later), (std::vector<int>{0, 2, 5}));
}

}  // namespace
