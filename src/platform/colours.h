// The colour schemes of the book and of every list, tree and text area.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Their numbers are the ones the settings file stores.
enum class ColourScheme { White = 0, Black = 1, Sepia = 2 };

// The scheme a stored number names; any other number reads as white, as
// every list of the program does, rather than leaving the colours empty.
constexpr ColourScheme schemeFromNumber(int number) {
    return number == 1 ? ColourScheme::Black : number == 2 ? ColourScheme::Sepia : ColourScheme::White;
}
constexpr int schemeNumber(ColourScheme scheme) { return static_cast<int>(scheme); }

struct SchemeColours {
    std::uint32_t background;  // 0xRRGGBB
    std::uint32_t text;
    std::string_view extraRules;  // of the style sheet file, after the body's
    // Link colours of the rules the views lay over a book; none: the text
    // colour. Visited links a light red: pure red keeps less than 7 to 1 on
    // black.
    std::optional<std::uint32_t> link;
    std::optional<std::uint32_t> visitedLink;
    // What is being heard (the sentence read aloud, the element the
    // recorded voice plays): its background and its text, at least 7 to 1
    // between them and 3 to 1 against the page, so that it stands out by its
    // lightness and not by its hue alone.
    std::uint32_t highlight;
    std::uint32_t highlightText;
};

constexpr SchemeColours schemeColours(ColourScheme scheme) {
    switch (scheme) {
        case ColourScheme::Black:
            return {0x000000, 0xFFFFFF, "a:link{color:yellow;} a:visited{color:red;}", 0xFFFF00, 0xFF6666,
                    0xFFFF00, 0x000000};
        case ColourScheme::Sepia: return {0xFBF0D9, 0x000000, "", std::nullopt, std::nullopt, 0x6B3E00, 0xFFFFFF};
        case ColourScheme::White: break;
    }
    return {0xFFFFFF, 0x000000, "", std::nullopt, std::nullopt, 0x1A4F9C, 0xFFFFFF};
}

// A colour as style sheets write it: "#" and six upper-case hexadecimal digits.
inline std::string cssColour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}
