/*
 * Turns colours into the hexadecimal text of the settings and style sheets, and measures how
 * readable a pair is. contrastRatio goes through luminance, and contrastRatioText writes the ratio
 * cut to tenths. It also recognises high-contrast theme names and looks up the fixed table of
 * named colours.
 */
#include "platform/colours.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>

namespace {

double luminance(std::uint32_t rgb) {
    // Each 8-bit channel is scaled to 0..1 and the sRGB curve removed, then weighted by the
    // standard sRGB coefficients.
    auto linear = [](std::uint32_t channel) {
        const double c = static_cast<double>(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// Dark and light ones for either side of a pair: yellow, white or cream on
// black or dark blue are what readers with low vision most often choose.
constexpr NamedColour kNamed[] = {
    {0x000000, "Nero"},          {0xFFFFFF, "Bianco"},        {0xFFFF00, "Giallo"},
    {0xFFFDD0, "Crema"},         {0xFBF0D9, "Seppia"},        {0xD3D3D3, "Grigio chiaro"},
    {0x404040, "Grigio scuro"},  {0x00008B, "Blu scuro"},     {0x0000FF, "Blu"},
    {0xADD8E6, "Azzurro"},       {0x00FFFF, "Ciano"},         {0x90EE90, "Verde chiaro"},
    {0x006400, "Verde scuro"},   {0xFFA500, "Arancione"},     {0xFFC0CB, "Rosa"},
    {0xFF00FF, "Magenta"},       {0x8B0000, "Rosso scuro"},   {0x8B4513, "Marrone"},
};

}  // namespace

std::string hexColour(std::uint32_t rgb) {
    char digits[7];
    // Masked to 24 bits, so a value with its top byte set still gives six digits; seven bytes
    // leave room for the terminator.
    std::snprintf(digits, sizeof digits, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return digits;
}

std::optional<std::uint32_t> colourFromHex(std::string_view hex) {
    std::uint32_t rgb = 0;
    // After this check from_chars cannot fail or stop early, and six digits are at most 0xFFFFFF.
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    return rgb;
}

double contrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter over the darker, each plus 0.05: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string contrastRatioText(double ratio) {
    // A hair added before cutting: 7.2 computed as 7.19999... is still 7,2.
    const long tenths = static_cast<long>(std::floor(ratio * 10.0 + 1e-9));
    // 4.4999 gives 44 tenths and "4,4 a 1"; 21.0 gives 210 and "21 a 1".
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "," + std::to_string(tenths % 10);
    return text + " a 1";
}

bool isHighContrastTheme(std::string_view themeName) {
    std::string letters;
    // Only letters are kept, lower-cased, so "High-Contrast Inverse" becomes
    // "highcontrastinverse".
    for (const char c : themeName)
        if (std::isalpha(static_cast<unsigned char>(c))) letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return letters.find("highcontrast") != std::string::npos || letters.find("contrasthigh") != std::string::npos;
}

std::span<const NamedColour> namedColours() { return kNamed; }

const NamedColour* namedColour(std::uint32_t rgb) {
    // Compared by exact value; the first match is returned.
    for (const NamedColour& c : kNamed)
        if (c.rgb == rgb) return &c;
    return nullptr;
}
