/*
 * Orders the voices for the dialog and names their languages in Italian, both going by a code's
 * first part lowered to ASCII lower case. orderVoices sorts into three groups, then by language
 * and name; languageName looks the first part up in a fixed table and adds the full code when it
 * has a region.
 */
#include "speech/voices.h"

#include <algorithm>
#include <tuple>

#include "platform/textconv.h"

namespace speech {
namespace {

// The languages most books in a reader's library are written in.
struct LanguageWords {
    std::string_view code;
    std::string_view words;
};
// Searched in order for the first match; "nb" and "no" both give the same words.
constexpr LanguageWords kLanguages[] = {
    {"it", "italiano"},  {"en", "inglese"},    {"fr", "francese"},  {"de", "tedesco"},  {"es", "spagnolo"},
    {"pt", "portoghese"}, {"la", "latino"},    {"el", "greco"},     {"grc", "greco antico"}, {"ru", "russo"},
    {"nl", "olandese"},  {"ca", "catalano"},   {"ro", "rumeno"},    {"pl", "polacco"},  {"sv", "svedese"},
    {"da", "danese"},    {"nb", "norvegese"},  {"no", "norvegese"}, {"fi", "finlandese"}, {"cs", "ceco"},
    {"sk", "slovacco"},  {"sl", "sloveno"},    {"hr", "croato"},    {"sr", "serbo"},    {"hu", "ungherese"},
    {"tr", "turco"},     {"ar", "arabo"},      {"he", "ebraico"},   {"zh", "cinese"},   {"ja", "giapponese"},
    {"eo", "esperanto"}, {"sq", "albanese"},   {"uk", "ucraino"},   {"bg", "bulgaro"},  {"ga", "irlandese"},
    {"cy", "gallese"},   {"eu", "basco"},      {"gl", "galiziano"}, {"sc", "sardo"},    {"fur", "friulano"},
};

// The language without its region, in lower case: "en" of "en-GB".
std::string primary(std::string_view code) {
    // With no separator find_first_of gives npos, and substr keeps the whole code.
    const size_t end = code.find_first_of("-_");
    return text::asciiLower(code.substr(0, end));
}

}  // namespace

std::vector<Voice> orderVoices(std::vector<Voice> voices, std::string_view bookLanguage) {
    const std::string book = primary(bookLanguage);
    // 0 for the book's language, 1 for Italian, 2 for the rest; an empty book language leaves
    // group 0 empty, so Italian comes first.
    auto group = [&book](const Voice& v) {
        const std::string language = primary(v.language);
        if (!book.empty() && language == book) return 0;
        return language == "it" ? 1 : 2;
    };
    std::stable_sort(voices.begin(), voices.end(), [&group](const Voice& a, const Voice& b) {
        // The full language string orders within a group, "en-GB" before "en-US"; the stable sort
        // keeps identical voices in their given order.
        return std::make_tuple(group(a), a.language, a.name) < std::make_tuple(group(b), b.language, b.name);
    });
    return voices;
}

std::string languageName(std::string_view code) {
    const std::string language = primary(code);
    for (const LanguageWords& known : kLanguages) {
        if (known.code != language) continue;
        std::string name(known.words);
        // "en-GB" gives "inglese (en-GB)", while "EN" gives just "inglese", since its length
        // equals that of its first part.
        if (code.size() > language.size()) name += " (" + std::string(code) + ")";
        return name;
    }
    // A code missing from the table, "xx-YY" say, is returned as given.
    return std::string(code);
}

}  // namespace speech
