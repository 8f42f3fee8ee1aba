// The colours of the book and of every list, tree and text area: the three
// schemes, pairs of one's own, and their contrast.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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


// "RRGGBB", upper case, as the style sheets and the settings file write a
// colour; and back, nothing for anything but six hexadecimal digits.
std::string hexColour(std::uint32_t rgb);
// A colour as style sheets write it: "#" and the six digits.
inline std::string cssColour(std::uint32_t rgb) { return "#" + hexColour(rgb); }
std::optional<std::uint32_t> colourFromHex(std::string_view hex);

// Text on a background, in place of a scheme's: one's own pair, or the
// desktop's high-contrast theme.
struct ColourPair {
    std::uint32_t text = 0xFFFF00;  // 0xRRGGBB
    std::uint32_t background = 0x000000;
    friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

// The page's colours for a pair: links in the text colour (they stay
// underlined, so they are still told from the text); what is heard in
// inverse video, as far from the page as the text is.
constexpr SchemeColours pairColours(ColourPair pair) {
    return {pair.background, pair.text, "", std::nullopt, std::nullopt, pair.text, pair.background};
}

// The colours of the book and of every list: the desktop's high contrast
// when given (its theme is one and the reader follows it), else one's own
// pair when given, else the scheme's.
constexpr SchemeColours pageColours(ColourScheme scheme, std::optional<ColourPair> own,
                                    std::optional<ColourPair> highContrast) {
    if (highContrast) return pairColours(*highContrast);
    if (own) return pairColours(*own);
    return schemeColours(scheme);
}

// Whether a GTK theme of this name is a high-contrast one: GNOME's
// "HighContrast" and "HighContrastInverse", MATE's "ContrastHigh" and its
// variants, however spelt.
bool isHighContrastTheme(std::string_view themeName);

// The contrast ratio of two colours by the WCAG formula (relative
// luminance of sRGB), from 1 (none) to 21 (black and white).
double contrastRatio(std::uint32_t a, std::uint32_t b);

// Below this ratio the WCAG take text for hard to read: a pair under it is
// chosen only after the reader confirms it.
inline constexpr double kMinimumContrast = 4.5;

// "7,2 a 1", as in "Contrasto 7,2 a 1": one decimal, with the Italian
// comma, cut and never rounded, so that a pair just under 4.5 is never
// shown as 4,5; a whole ratio without decimals ("21 a 1").
std::string contrastRatioText(double ratio);

// The colours a pair of one's own is chosen from, each with the name the
// reader knows it by.
struct NamedColour {
    std::uint32_t rgb;
    std::string_view name;  // UTF-8, Italian
};
std::span<const NamedColour> namedColours();
// The named colour of this value; nothing for a colour not among them.
const NamedColour* namedColour(std::uint32_t rgb);
