#include "epub/smilclock.h"

#include <cstdint>
#include <vector>

#include "epub/xmlscanner.h"

namespace epub {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// Far beyond any book, and far below what 64 bits of nanoseconds hold.
constexpr std::int64_t kLongest = 100'000LL * 3600 * kSecond;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole digits; false for none, or for more than any clock value needs.
bool readWhole(std::string_view digits, std::int64_t& value) {
    if (digits.empty() || digits.size() > 12) return false;
    value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "12" or "12.345": the number times unit, in nanoseconds.
bool readCount(std::string_view text, std::int64_t unit, std::int64_t& value) {
    const size_t dot = text.find('.');
    std::int64_t whole = 0;
    if (!readWhole(text.substr(0, dot), whole) || whole > kLongest / unit) return false;
    value = whole * unit;
    if (dot == std::string_view::npos) return true;
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.empty()) return false;
    // Each further digit is worth a tenth of the one before.
    std::int64_t place = unit;
    for (const char c : fraction) {
        if (!isDigit(c)) return false;
        place /= 10;
        value += (c - '0') * place;
    }
    return true;
}

// Exactly two digits below 60, as minutes and seconds of a clock are written.
bool readSexagesimal(std::string_view digits, std::int64_t& value) {
    return digits.size() == 2 && readWhole(digits, value) && value < 60;
}

}  // namespace

std::optional<Nanoseconds> parseClockValue(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    std::int64_t value = 0;
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (fields.size() == 1) {
        struct Unit {
            std::string_view suffix;
            std::int64_t nanoseconds;
        };
        // "ms" before "s", "min" before nothing: the longest suffix that fits.
        static constexpr Unit kUnits[] = {
            {"ms", kSecond / 1000}, {"min", 60 * kSecond}, {"h", 3600 * kSecond}, {"s", kSecond}};
        std::int64_t unit = kSecond;
        for (const Unit& u : kUnits)
            if (text.ends_with(u.suffix)) {
                text.remove_suffix(u.suffix.size());
                unit = u.nanoseconds;
                break;
            }
        if (!readCount(text, unit, value)) return std::nullopt;
    } else if (fields.size() <= 3) {
        // Seconds with their fraction come last, minutes before them, and
        // hours, of any number of digits, first in the full form.
        std::int64_t hours = 0, minutes = 0, seconds = 0;
        const std::string_view secondsField = fields.back();
        const size_t dot = secondsField.find('.');
        if (!readSexagesimal(secondsField.substr(0, dot), seconds)) return std::nullopt;
        std::int64_t fraction = 0;
        if (dot != std::string_view::npos && !readCount("0" + std::string(secondsField.substr(dot)), kSecond, fraction))
            return std::nullopt;
        if (!readSexagesimal(fields[fields.size() - 2], minutes)) return std::nullopt;
        if (fields.size() == 3 && !readWhole(fields[0], hours)) return std::nullopt;
        if (hours > kLongest / (3600 * kSecond)) return std::nullopt;
        value = ((hours * 60 + minutes) * 60 + seconds) * kSecond + fraction;
    } else {
        return std::nullopt;
    }
    if (value > kLongest) return std::nullopt;
    return Nanoseconds(value);
}

}  // namespace epub
