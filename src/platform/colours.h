// The colour schemes of the book and of every list, tree and text area.
#pragma once

#include <cstdint>
#include <optional>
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
};

// The reader's own highlight of the text being heard (the element the
// recorded voice plays): a background that stands out from the page, with
// text on it at 7 to 1 or more.
struct HighlightColours {
    std::uint32_t background;
    std::uint32_t text;
};

constexpr HighlightColours readingHighlight(ColourScheme scheme) {
    switch (scheme) {
        case ColourScheme::Black: return {0x1F4E99, 0xFFFFFF};
        case ColourScheme::Sepia: return {0xF5C26B, 0x000000};
        case ColourScheme::White: break;
    }
    return {0xFFE066, 0x000000};
}

constexpr SchemeColours schemeColours(ColourScheme scheme) {
    switch (scheme) {
        case ColourScheme::Black:
            return {0x000000, 0xFFFFFF, "a:link{color:yellow;} a:visited{color:red;}", 0xFFFF00, 0xFF6666};
        case ColourScheme::Sepia: return {0xFBF0D9, 0x000000, "", std::nullopt, std::nullopt};
        case ColourScheme::White: break;
    }
    return {0xFFFFFF, 0x000000, "", std::nullopt, std::nullopt};
}
