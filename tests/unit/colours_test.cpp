#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/colours.h"

// Reference ratios from the WCAG formula worked by hand (and by the usual
// contrast checkers), shown as the reader hears them: cut to one decimal.
TEST(Colours, ContrastRatioByTheWcagFormula) {
    struct Case {
        std::uint32_t a, b;
        double ratio;
        const char* shown;
    } cases[] = {
        {0x000000, 0xFFFFFF, 21.0, "21 a 1"},
        {0xFFFFFF, 0x000000, 21.0, "21 a 1"},       // either order
        {0x777777, 0x777777, 1.0, "1 a 1"},
        {0xFFFF00, 0x000000, 19.556, "19,5 a 1"},   // 19.56 is cut, not rounded up
        {0x767676, 0xFFFFFF, 4.542, "4,5 a 1"},     // the lightest grey that passes on white
        {0x777777, 0xFFFFFF, 4.478, "4,4 a 1"},     // just under: never shown as 4,5
        {0x0000FF, 0xFFFFFF, 8.592, "8,5 a 1"},
        {0xFF0000, 0x000000, 5.252, "5,2 a 1"},
        {0x000000, 0xFBF0D9, 18.568, "18,5 a 1"},  // the sepia scheme
        {0x00008B, 0xFFFF00, 14.245, "14,2 a 1"},
        {0x808080, 0x000000, 5.317, "5,3 a 1"},
    };
    for (const Case& c : cases) {
        const double ratio = contrastRatio(c.a, c.b);
        EXPECT_NEAR(ratio, c.ratio, 0.002) << std::hex << c.a << " on " << c.b;
        EXPECT_EQ(contrastRatioText(ratio), c.shown) << std::hex << c.a << " on " << c.b;
    }
}

TEST(Colours, RatioTextCutsToOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {7.2, "7,2 a 1"}, {7.19999999999, "7,2 a 1"}, {7.25, "7,2 a 1"}, {7.0, "7 a 1"},
        {4.4999, "4,4 a 1"}, {4.5, "4,5 a 1"}, {1.0, "1 a 1"}, {20.99, "20,9 a 1"},
    };
    for (const auto& [ratio, shown] : cases) EXPECT_EQ(contrastRatioText(ratio), shown) << ratio;
}

TEST(Colours, HexColoursBothWays) {
    const std::pair<std::uint32_t, const char*> written[] = {{0x000000, "000000"}, {0xFBF0D9, "FBF0D9"},
                                                             {0x00008B, "00008B"}, {0xFFFFFF, "FFFFFF"}};
    for (const auto& [rgb, hex] : written) {
        EXPECT_EQ(hexColour(rgb), hex);
        EXPECT_EQ(colourFromHex(hex), rgb) << hex;
    }
    EXPECT_EQ(colourFromHex("fbf0d9"), 0xFBF0D9u);
    for (const char* bad : {"", "FFF", "FFFFFFF", "GG0000", "-12345", "+12345", " FFFFF", "0xFFFF"})
        EXPECT_EQ(colourFromHex(bad), std::nullopt) << bad;
}

TEST(Colours, NamedColoursAreDistinctAndFound) {
    std::set<std::uint32_t> values;
    std::set<std::string> names;
    for (const NamedColour& c : namedColours()) {
        values.insert(c.rgb);
        names.insert(std::string(c.name));
        ASSERT_NE(namedColour(c.rgb), nullptr);
        EXPECT_EQ(namedColour(c.rgb)->name, c.name);
    }
    EXPECT_EQ(values.size(), namedColours().size());
    EXPECT_EQ(names.size(), namedColours().size());
    EXPECT_EQ(namedColour(0x123456), nullptr);
    // The pairs readers with low vision most often ask for are there.
    for (const std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0xFFFF00u, 0x00008Bu, 0xFFFDD0u})
        EXPECT_NE(namedColour(rgb), nullptr) << std::hex << rgb;
}

TEST(Colours, PageColoursTakeTheDesktopsThenOnesOwnThenTheScheme) {
    const ColourPair own{0xFFFF00, 0x00008B};
    const ColourPair desktop{0xFFFFFF, 0x000000};
    struct Case {
        ColourScheme scheme;
        std::optional<ColourPair> own, desktop;
        std::uint32_t text, background;
        bool schemeLinks;
    } cases[] = {
        {ColourScheme::Sepia, std::nullopt, std::nullopt, 0x000000, 0xFBF0D9, false},
        {ColourScheme::Black, std::nullopt, std::nullopt, 0xFFFFFF, 0x000000, true},
        {ColourScheme::Black, own, std::nullopt, 0xFFFF00, 0x00008B, false},
        {ColourScheme::Sepia, own, desktop, 0xFFFFFF, 0x000000, false},
        {ColourScheme::White, std::nullopt, desktop, 0xFFFFFF, 0x000000, false},
    };
    for (const Case& c : cases) {
        const SchemeColours page = pageColours(c.scheme, c.own, c.desktop);
        EXPECT_EQ(page.text, c.text);
        EXPECT_EQ(page.background, c.background);
        EXPECT_EQ(page.link.has_value(), c.schemeLinks);
    }
}

TEST(Colours, HighContrastThemesAreKnownHoweverSpelt) {
    const std::pair<const char*, bool> cases[] = {
        {"HighContrast", true},         {"HighContrastInverse", true}, {"ContrastHigh", true},
        {"ContrastHighInverse", true},  {"ContrastHighLargePrint", true}, {"highcontrast", true},
        {"High-Contrast", true},        {"Adwaita", false},            {"Adwaita-dark", false},
        {"Contrast", false},            {"", false},                   {"HighContrastLargePrintInverse", true},
    };
    for (const auto& [name, high] : cases) EXPECT_EQ(isHighContrastTheme(name), high) << name;
}

// What is heard (the sentence read aloud, the element the recorded voice
// plays): its text readable on its highlight, the highlight told from the
// page by its lightness and not by its hue alone; one's own pair shows it in
// inverse video.
TEST(Colours, WhatIsHeardStandsOutInEveryScheme) {
    for (const ColourScheme scheme : {ColourScheme::White, ColourScheme::Black, ColourScheme::Sepia}) {
        const SchemeColours colours = schemeColours(scheme);
        EXPECT_GE(contrastRatio(colours.highlightText, colours.highlight), 7.0) << schemeNumber(scheme);
        EXPECT_GE(contrastRatio(colours.highlight, colours.background), 3.0) << schemeNumber(scheme);
    }
    const SchemeColours own = pairColours({0xFFFF00, 0x00008B});
    EXPECT_EQ(own.highlight, 0xFFFF00u);
    EXPECT_EQ(own.highlightText, 0x00008Bu);
}
