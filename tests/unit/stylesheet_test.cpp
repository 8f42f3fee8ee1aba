#include "testfolder.h"
#include "viewer/stylesheet.h"

#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <tuple>

namespace fs = std::filesystem;
using chapterprep::TextEncoding;

namespace {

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
    EXPECT_EQ(stylesheet::styleSheetText(120, ColourScheme::Black).size(), 108u);
    EXPECT_EQ(stylesheet::styleSheetText(66, ColourScheme::White).size(), 64u);
}

TEST(StyleSheet, PathIsInTheFirstChapterFolder) {
    EXPECT_EQ(stylesheet::styleSheetPath("/b/OEBPS/", "Text/chapter1.xhtml"),
              "/b/OEBPS/Text/ravelund.css");
    EXPECT_EQ(stylesheet::styleSheetPath("/b/OEBPS/", "c.xhtml"), "/b/OEBPS/ravelund.css");
    EXPECT_EQ(stylesheet::styleSheetPath("/b/OEBPS/", "Testo%20uno/c.xhtml"),
              "/b/OEBPS/Testo uno/ravelund.css");
}

class StyleSheetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        package_ = folder_.str() + "/OEBPS/";
        fs::create_directories(fileio::toPath(package_ + "Text"));
    }

    std::string get(const std::string& relative) {
        return fileio::readWholeFile(fileio::toPath(package_ + relative));
    }

    TestFolder folder_;
    std::string package_;
};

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

TEST_F(StyleSheetFiles, RewritingReplacesTheWholeFile) {
    const std::vector<std::string> spine = {"c.xhtml"};
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 120, ColourScheme::Black));
    const std::string black = get("ravelund.css");
    EXPECT_EQ(black, stylesheet::styleSheetText(120, ColourScheme::Black));
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 120, ColourScheme::Black));
    EXPECT_EQ(get("ravelund.css"), black);
    ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 80, ColourScheme::Sepia));
    EXPECT_EQ(get("ravelund.css"),
              "body { background-color:#FBF0D9; color:#000000; font-size:80%;} ");
}

TEST_F(StyleSheetFiles, StoredInTheEncodingOfTheLastPreparedChapter) {
    const std::vector<std::string> spine = {"c.xhtml"};
    const std::string text = stylesheet::styleSheetText(100, ColourScheme::White);
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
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
    for (const auto& [encoding, expected] : cases) {
        ASSERT_TRUE(stylesheet::writeStyleSheet(package_, spine, 100, ColourScheme::White, encoding));
        EXPECT_EQ(get("ravelund.css"), expected) << static_cast<int>(encoding);
    }
}

TEST_F(StyleSheetFiles, EmptySpineWritesNothing) {
    EXPECT_FALSE(stylesheet::writeStyleSheet(package_, {}, 100, ColourScheme::White));
    EXPECT_FALSE(fs::exists(fileio::toPath(package_ + "ravelund.css")));
}

TEST_F(StyleSheetFiles, MissingFolderThrows) {
    EXPECT_THROW(stylesheet::writeStyleSheet(package_, {"Missing/c.xhtml"}, 100, ColourScheme::White),
                 fileio::FileError);
}

// The views' rules must win over the book's own "!important" ones: every
// declaration of them is "!important" too; and they carry the scheme's
// colours, links yellow and a light red only in the black scheme.
TEST(StyleSheet, ReaderRulesAreAllImportantAndCarryTheSchemeColours) {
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
        const std::string css = stylesheet::readerStyleSheet(schemeFromNumber(c.color));
        EXPECT_NE(css.find("background-color: " + c.page + " !important"), std::string::npos) << c.color;
        EXPECT_NE(css.find("color: " + c.text + " !important"), std::string::npos) << c.color;
        EXPECT_EQ(css.find("color: #FFFF00 !important") != std::string::npos, c.linkColours) << c.color;
        EXPECT_EQ(css.find("color: #FF6666 !important") != std::string::npos, c.linkColours) << c.color;
        size_t open = 0;
        int blocks = 0;
        while ((open = css.find('{', open)) != std::string::npos) {
            const size_t close = css.find('}', open);
            ASSERT_NE(close, std::string::npos);
            const std::string block = css.substr(open + 1, close - open - 1);
            size_t start = 0;
            for (size_t end; (end = block.find(';', start)) != std::string::npos; start = end + 1)
                EXPECT_TRUE(block.substr(0, end).ends_with("!important"))
                    << c.color << ": " << block.substr(start, end - start);
            EXPECT_EQ(block.find_first_not_of(' ', start), std::string::npos) << c.color << ": " << block;
            ++blocks;
            open = close;
        }
        EXPECT_GT(blocks, 5) << c.color;
    }
}

TEST(StyleSheet, TextZoomWithinTheBoundsOfTheOptions) {
    const std::pair<int, double> cases[] = {{100, 1.0}, {150, 1.5}, {300, 3.0}, {50, 0.5},
                                            {66, 0.66}, {40, 0.5}, {0, 0.5}, {1000, 3.0}};
    for (const auto& [zoom, factor] : cases) EXPECT_DOUBLE_EQ(stylesheet::textZoom(zoom), factor) << zoom;
}

TEST(StyleSheet, ZoomStepsOfTenWithinItsBounds) {
    const std::tuple<int, bool, int> cases[] = {
        {290, true, 300}, {295, true, 295}, {300, true, 300}, {100, true, 110}, {66, true, 76},
        {60, false, 50}, {55, false, 55}, {50, false, 50}, {66, false, 56}, {300, false, 290},
    };
    for (const auto& [zoom, up, expected] : cases) EXPECT_EQ(stylesheet::changedZoom(zoom, up), expected) << zoom << up;
}

}  // namespace
