#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/colours.h"

namespace {

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(std::uint32_t a, std::uint32_t b) {
    auto luminance = [](std::uint32_t rgb) {
        auto channel = [](std::uint32_t v) {
            const double c = v / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The sentence read aloud: its text readable on its highlight, the highlight
// told from the page by its lightness and not by its hue alone.
TEST(Colours, TheSentenceReadAloudStandsOutInEveryScheme) {
    for (const ColourScheme scheme : {ColourScheme::White, ColourScheme::Black, ColourScheme::Sepia}) {
        const SchemeColours colours = schemeColours(scheme);
        EXPECT_GE(contrast(colours.highlightText, colours.highlight), 7.0) << schemeNumber(scheme);
        EXPECT_GE(contrast(colours.highlight, colours.background), 3.0) << schemeNumber(scheme);
    }
}
