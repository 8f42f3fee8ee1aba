/*
 * Tests the stylesheet module. It covers the short CSS text written into a book's first chapter
 * folder for a zoom and colour scheme, that file's path and encoding, and the longer reader
 * stylesheet, whose every declaration is "!important" and which carries typeface, spacing, margin,
 * line length, picture zoom and colour rules. The StyleSheetFiles fixture makes an OEBPS/Text tree
 * in a TestFolder and reads the written files back; the other tests compare exact strings or
 * search the CSS for expected rules. The last two tests check that the zoom is held within 50 to
 * 300 and changes in steps of ten.
 */
#include "testfolder.h"
#include "viewer/stylesheet.h"

#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using chapterprep::TextEncoding;

namespace {

// Scheme numbers go through schemeFromNumber: 0 is white, 1 black, 2 sepia, and any other number,
// 3 or -1 here, reads as white. The zoom appears as a percentage, and only the black scheme adds
// the yellow and red link rules.
TEST(StyleSheet, TextByZoomAndScheme) {
    struct Case {
        int zoom;
        int color;
        std::string expected;
    };
    const Case cases[] = {
        {120, 1,
         "body { background-color:#000000; color:#FFFFFF; font-size:120%;} "
         "a:link{color:yellow;} a:visited{color:red;}"},
        {66, 0, "body { background-color:#FFFFFF; color:#000000; font-size:66%;} "},
        {50, 0, "body { background-color:#FFFFFF; color:#000000; font-size:50%;} "},
        {300, 2, "body { background-color:#FBF0D9; color:#000000; font-size:300%;} "},
        {100, 3, "body { background-color:#FFFFFF; color:#000000; font-size:100%;} "},
        {100, -1, "body { background-color:#FFFFFF; color:#000000; font-size:100%;} "},
    };
    // The scheme as the settings store it: any other number reads as white.
    for (const Case& c : cases)
        EXPECT_EQ(stylesheet::styleSheetText(c.zoom, schemeFromNumber(c.color)), c.expected)
            << c.zoom << " " << c.color;
    // The exact lengths catch any stray whitespace change: 108 for black with link rules, and 64
    // for white at 66, counted as 7 + 25 + 15 + 15 + 2.
    EXPECT_EQ(stylesheet::styleSheetText(120, ColourScheme::Black).size(), 108u);
    EXPECT_EQ(stylesheet::styleSheetText(66, ColourScheme::White).size(), 64u);
}

// The path is the package folder, plus the folder of the chapter path with percent escapes such as
// %20 decoded, plus a fixed file name.
TEST(StyleSheet, PathIsInTheFirstChapterFolder) {
    EXPECT_EQ(stylesheet::styleSheetPath("/b/OEBPS/", "Text/chapter1.xhtml"),
              "/b/OEBPS/Text/ravelund.css");
    EXPECT_EQ(stylesheet::styleSheetPath("/b/OEBPS/", "c.xhtml"), "/b/OEBPS/ravelund.css");
    EXPECT_EQ(stylesheet::styleSheetPath("/b/OEBPS/", "Testo%20uno/c.xhtml"),
              "/b/OEBPS/Testo uno/ravelund.css");
}

// Each test gets a fresh TestFolder with OEBPS/Text created. package_ ends with a slash because
// paths are built by plain string concatenation.
class StyleSheetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        package_ = folder_.str() + "/OEBPS/";
        fs::create_directories(fileio::toPath(package_ + "Text"));
    }

    // Reads a file by its path relative to the package folder; readWholeFile throws FileError if
    // the file is missing.
    std::string get(const std::string& relative) {
        return fileio::readWholeFile(fileio::toPath(package_ + relative));
    }

    TestFolder folder_;
    std::string package_;
};

// Only the first spine entry decides the folder. Nothing is written at the package root for the
// second entry, and Text holds exactly one file.
TEST_F(StyleSheetFiles, WrittenIntoTheFirstChapterFolderOnly) {
    const std::vector<std::string> spine = {"Text/chapter1.xhtml", "other.xhtml"};
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 66, ColourScheme::White));
    EXPECT_EQ(get("Text/ravelund.css"),
              "body { background-color:#FFFFFF; color:#000000; font-size:66%;} ");
    EXPECT_FALSE(fs::exists(fileio::toPath(package_ + "ravelund.css")));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(fileio::toPath(package_ + "Text")))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"ravelund.css"});
}

// Writing again with the same settings gives the same bytes, and a new zoom and scheme replace the
// whole content rather than adding to it.
TEST_F(StyleSheetFiles, RewritingReplacesTheWholeFile) {
    const std::vector<std::string> spine = {"c.xhtml"};
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 120, ColourScheme::Black));
    const std::string black = get("ravelund.css");
    // The file holds exactly styleSheetText's output when no encoding is passed.
    EXPECT_EQ(black, stylesheet::styleSheetText(120, ColourScheme::Black));
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 120, ColourScheme::Black));
    EXPECT_EQ(get("ravelund.css"), black);
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 80, ColourScheme::Sepia));
    EXPECT_EQ(get("ravelund.css"),
              "body { background-color:#FBF0D9; color:#000000; font-size:80%;} ");
}

// The encoding argument chooses the stored form: Ansi as plain bytes, Utf8 with a three-byte mark
// in front, and UTF-16 in either byte order with its two-byte mark.
TEST_F(StyleSheetFiles, StoredInTheEncodingOfTheLastPreparedChapter) {
    const std::vector<std::string> spine = {"c.xhtml"};
    const std::string text = stylesheet::styleSheetText(100, ColourScheme::White);
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    // Pairing each byte with a zero byte gives the UTF-16 form only because the stylesheet text is
    // ASCII. The zero goes after the byte for little-endian and before it for big-endian.
    for (const char c : text) {
        utf16le += c;
        utf16le += '\0';
        utf16be += '\0';
        utf16be += c;
    }
    const std::pair<TextEncoding, std::string> cases[] = {
        {TextEncoding::Ansi, text},
        {TextEncoding::Utf8, "\xEF\xBB\xBF" + text},
        {TextEncoding::Utf16LE, utf16le},
        {TextEncoding::Utf16BE, utf16be},
    };
    // Each encoding is written over the same file, so each check sees only that write.
    for (const auto& [encoding, expected] : cases) {
        ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 100, ColourScheme::White, encoding));
        EXPECT_EQ(get("ravelund.css"), expected) << static_cast<int>(encoding);
    }
}

// An empty spine gives false and creates no file.
TEST_F(StyleSheetFiles, EmptySpineWritesNothing) {
    EXPECT_FALSE(stylesheet::writeStyleSheet(package_, {}, 100, ColourScheme::White));
    EXPECT_FALSE(fs::exists(fileio::toPath(package_ + "ravelund.css")));
}

// A first chapter in a folder that does not exist makes the write throw instead of returning
// false.
TEST_F(StyleSheetFiles, MissingFolderThrows) {
    EXPECT_THROW(stylesheet::writeStyleSheet(package_, {"Missing/c.xhtml"}, 100, ColourScheme::White),
                 fileio::FileError);
}

// Builds a ReaderStyle with the given scheme and zoom and every other field at its default, so a
// test changes only what it checks.
stylesheet::ReaderStyle styleOf(ColourScheme color, int zoom = 100) {
    stylesheet::ReaderStyle style;
    style.color = color;
    style.zoom = zoom;
    return style;
}

// Every declaration of every block ends with "!important"; the number of
// blocks.
int expectAllImportant(const std::string& css) {
    // For each "{", takes the text up to the next "}" and checks that every semicolon-ended
    // declaration ends with !important. Whatever follows the last ";" must be only spaces, so a
    // declaration without a semicolon fails.
    size_t open = 0;
    int blocks = 0;
    while ((open = css.find('{', open)) != std::string::npos) {
        const size_t close = css.find('}', open);
        if (close == std::string::npos) {
            ADD_FAILURE() << "unclosed block";
            break;
        }
        const std::string block = css.substr(open + 1, close - open - 1);
        size_t start = 0;
        // start moves past each ";", so after the loop it points just after the final declaration.
        for (size_t end; (end = block.find(';', start)) != std::string::npos; start = end + 1)
            EXPECT_TRUE(block.substr(0, end).ends_with("!important")) << block.substr(start, end - start);
        EXPECT_EQ(block.find_first_not_of(' ', start), std::string::npos) << block;
        ++blocks;
        // The search resumes from the closing brace, so a "{" inside a block is skipped and not
        // counted.
        open = close;
    }
    return blocks;
}

// The views' rules must win over the book's own "!important" ones: every
// declaration of them is "!important" too; and they carry the scheme's
// colours, links yellow and a light red only in the black scheme.
TEST(StyleSheet, ReaderRulesAreAllImportantAndCarryTheSchemeColours) {
    // For each scheme number, with 7 standing for any unknown one, the page and text colours must
    // appear as !important declarations. The yellow and light red link colours must appear only
    // for black, and there must be more than five blocks.
    struct Case {
        int color;
        std::string page;
        std::string text;
        bool linkColours;
    };
    const Case cases[] = {
        {0, "#FFFFFF", "#000000", false}, {1, "#000000", "#FFFFFF", true},
        {2, "#FBF0D9", "#000000", false}, {7, "#FFFFFF", "#000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        // The number goes through schemeFromNumber as the settings store it, so 7 must give the
        // white scheme's colours.
        const std::string css = stylesheet::readerStyleSheet(styleOf(schemeFromNumber(c.color)));
        EXPECT_NE(css.find("background-color: " + c.page + " !important"), std::string::npos);
        EXPECT_NE(css.find("color: " + c.text + " !important"), std::string::npos);
        EXPECT_EQ(css.find("color: #FFFF00 !important") != std::string::npos, c.linkColours);
        EXPECT_EQ(css.find("color: #FF6666 !important") != std::string::npos, c.linkColours);
        EXPECT_GT(expectAllImportant(css), 5);
    }
}

// Each setting of the text's appearance, alone, and the rules it adds to
// those of its default; at its default it adds none.
TEST(StyleSheet, EachSettingOfTheAppearanceGivesItsRules) {
    // Each row changes one setting of a white-scheme style and lists rule fragments that must
    // appear in the result. Every row's result must also keep all its declarations !important.
    struct Case {
        const char* what;
        void (*change)(stylesheet::ReaderStyle&);
        std::vector<std::string> rules;
    };
    const Case cases[] = {
        {"serif", [](auto& s) { s.appearance.typeface = Typeface::Serif; },
         {":where(body, body *) { font-family: \"Liberation Serif\", \"DejaVu Serif\", serif !important; }",
          "{ font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace !important; }",
          ":where(math, math *) { font-family: \"Liberation Serif\", \"DejaVu Serif\", \"DejaVu Math TeX Gyre\", math"
          " !important; }"}},
        {"sans-serif", [](auto& s) { s.appearance.typeface = Typeface::Sans; },
         {":where(body, body *) { font-family: \"DejaVu Sans\", \"Liberation Sans\", sans-serif !important; }"}},
        {"monospaced", [](auto& s) { s.appearance.typeface = Typeface::Mono; },
         {":where(body, body *) { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace !important; }"}},
        {"OpenDyslexic", [](auto& s) { s.appearance.typeface = Typeface::OpenDyslexic; },
         {":where(body, body *) { font-family: \"OpenDyslexic\", sans-serif !important; }",
          ":where(pre, code, kbd, samp, tt, pre *, code *, kbd *, samp *, tt *) { font-family: \"OpenDyslexicMono\","
          " \"DejaVu Sans Mono\", monospace !important; }",
          ":where(math, math *) { font-family: \"OpenDyslexic\", \"DejaVu Math TeX Gyre\", math !important; }"}},
        {"line height 1,0", [](auto& s) { s.appearance.lineHeight = 100; },
         {":where(body, body *) { line-height: 1.0 !important; }"}},
        {"line height 1,5", [](auto& s) { s.appearance.lineHeight = 150; },
         {":where(body, body *) { line-height: 1.5 !important; }"}},
        {"line height 3,0", [](auto& s) { s.appearance.lineHeight = 300; },
         {":where(body, body *) { line-height: 3.0 !important; }"}},
        {"word spacing", [](auto& s) { s.appearance.wordSpacing = 20; },
         {":where(body, body *) { word-spacing: 0.20em !important; }"}},
        {"wide word spacing", [](auto& s) { s.appearance.wordSpacing = 100; },
         {":where(body, body *) { word-spacing: 1.00em !important; }"}},
        {"letter spacing", [](auto& s) { s.appearance.letterSpacing = 5; },
         {":where(body, body *) { letter-spacing: 0.05em !important; }"}},
        {"flush left", [](auto& s) { s.appearance.justified = false; },
         {":where(body, body *) { text-align: start !important; text-align-last: auto !important; }"}},
        {"no margins", [](auto& s) { s.appearance.margins = 0; },
         {"body { margin-left: 0ch !important; margin-right: 0ch !important; padding-left: 0 !important;"
          " padding-right: 0 !important; }",
          "html { margin-left: 0 !important; margin-right: 0 !important; padding-left: 0 !important;"
          " padding-right: 0 !important; }"}},
        {"margins", [](auto& s) { s.appearance.margins = 4; },
         {"body { margin-left: 4ch !important; margin-right: 4ch !important;"}},
        {"line length", [](auto& s) { s.appearance.lineLength = 60; }, {"body { max-width: 60ch !important; }"}},
        {"margins and line length", [](auto& s) { s.appearance.margins = 2; s.appearance.lineLength = 40; },
         {"body { margin-left: 2ch !important; margin-right: 2ch !important; padding-left: 0 !important;"
          " padding-right: 0 !important; max-width: 40ch !important; }"}},
        {"spacings together", [](auto& s) { s.appearance.lineHeight = 200; s.appearance.letterSpacing = 10; },
         {":where(body, body *) { line-height: 2.0 !important; letter-spacing: 0.10em !important; }"}},
        {"pictures at the zoom", [](auto& s) { s.zoom = 150; },
         {":where(img, video, canvas, object, embed, svg:not(svg svg)) { zoom: 150% !important; }"}},
        {"pictures at the least zoom", [](auto& s) { s.zoom = 20; },
         {":where(img, video, canvas, object, embed, svg:not(svg svg)) { zoom: 50% !important; }"}},
        {"own colours", [](auto& s) { s.appearance.ownColours = true; s.appearance.colours = {0xFFFF00, 0x00008B}; },
         {"html, body { background-color: #00008B !important; background-image: none !important; color: #FFFF00"
          " !important; }",
          "border-color: #FFFF00 !important;"}},
        {"the desktop's high contrast", [](auto& s) {
             // With a desktop high-contrast pair set, its colours take the place of the own
             // colours: black background and white text, although no own pair was set.
             s.appearance.ownColours = true; s.highContrast = ColourPair{0xFFFFFF, 0x000000};
         },
         {"html, body { background-color: #000000 !important; background-image: none !important; color: #FFFFFF"
          " !important; }"}},
    };
    // The default white style contains none of these properties, so each row's rules come from its
    // change alone. The zoom rows show that pictures follow the text zoom with its lower bound, 20
    // giving 50%.
    const std::string plain = stylesheet::readerStyleSheet(styleOf(ColourScheme::White));
    for (const char* untouched : {"font-family", "line-height", "word-spacing", "letter-spacing", "text-align",
                                  "margin-left", "ch !important", "zoom"})
        EXPECT_EQ(plain.find(untouched), std::string::npos) << untouched;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh style per row keeps one row's change from reaching the next.
        stylesheet::ReaderStyle style = styleOf(ColourScheme::White);
        c.change(style);
        const std::string css = stylesheet::readerStyleSheet(style);
        // Rules are matched as substrings, so a row may list only the start of a longer block, as
        // the margins row does, and the CSS is printed on a miss.
        for (const std::string& rule : c.rules) EXPECT_NE(css.find(rule), std::string::npos) << rule << "\n" << css;
        expectAllImportant(css);
    }
}

// Whichever colours take the scheme's place, links keep the text colour
// (and their underline): the black scheme's yellow would be unreadable on
// a yellow of one's own.
TEST(StyleSheet, OwnColoursDropTheSchemesLinkColours) {
    // With own colours in the black scheme, the light red and the scheme's link colour rule are
    // gone, while links keep their underline.
    stylesheet::ReaderStyle style = styleOf(ColourScheme::Black);
    style.appearance.ownColours = true;
    style.appearance.colours = {0x000000, 0xFFFF00};
    const std::string css = stylesheet::readerStyleSheet(style);
    EXPECT_EQ(css.find("#FF6666"), std::string::npos);
    EXPECT_EQ(css.find("a:link:not([id^=\"hitlink\"]:not(#hitlink)) { color:"), std::string::npos);
    EXPECT_NE(css.find("text-decoration-line: underline !important"), std::string::npos);
}

// textZoom turns a percentage into a factor limited to 0.5 to 3.0: 40 and 0 give 0.5, 1000 gives
// 3.0, and 66 gives 0.66.
TEST(StyleSheet, TextZoomWithinTheBoundsOfTheOptions) {
    const std::pair<int, double> cases[] = {{100, 1.0}, {150, 1.5}, {300, 3.0}, {50, 0.5},
                                            {66, 0.66}, {40, 0.5}, {0, 0.5}, {1000, 3.0}};
    for (const auto& [zoom, factor] : cases) EXPECT_DOUBLE_EQ(stylesheet::textZoom(zoom), factor) << zoom;
}

// changedZoom adds or subtracts 10 but does not cross a bound. 290 up gives 300, but 295 up stays
// 295 because 305 would pass 300; likewise 60 down reaches 50 and 55 down stays 55. A zoom off the
// step, such as 66, moves by 10 to 76 or 56.
TEST(StyleSheet, ZoomStepsOfTenWithinItsBounds) {
    const std::tuple<int, bool, int> cases[] = {
        {290, true, 300}, {295, true, 295}, {300, true, 300}, {100, true, 110}, {66, true, 76},
        {60, false, 50}, {55, false, 55}, {50, false, 50}, {66, false, 56}, {300, false, 290},
    };
    for (const auto& [zoom, up, expected] : cases) EXPECT_EQ(stylesheet::changedZoom(zoom, up), expected) << zoom << up;
}

}  // namespace
