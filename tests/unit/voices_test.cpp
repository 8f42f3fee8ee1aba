/*
 * Tests how speech::orderVoices ranks the offered voices for a book's language, and how
 * speech::languageName names language codes in Italian.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/voices.h"

using speech::Voice;

namespace {

std::vector<std::string> names(const std::vector<Voice>& voices) {
    std::vector<std::string> out;
    for (const Voice& v : voices) out.push_back(v.name);
    return out;
}

const std::vector<Voice> kOffered = {
    {"German", "de"}, {"Italian+Adam", "it"}, {"English (Great Britain)", "en-GB"}, {"French", "fr-FR"},
    {"Italian", "it"}, {"English (America)", "en-US"}, {"Afrikaans", "af"}, {"Latin", "la"},
};

}  // namespace

// Voices whose language shares the book's primary subtag, compared without case, come first, then
// the Italian voices, then the rest. Within each group the order is by language code and then by
// name, so en-GB precedes en-US and Italian precedes Italian+Adam, although kOffered lists each
// pair the other way round. An empty or Italian book language leaves only two groups.
TEST(Voices, TheBooksLanguageFirstThenItalianThenTheOthers) {
    struct Case {
        const char* bookLanguage;
        std::vector<std::string> expected;
    } cases[] = {
        {"en", {"English (Great Britain)", "English (America)", "Italian", "Italian+Adam", "Afrikaans", "German",
                "French", "Latin"}},
        {"EN-us", {"English (Great Britain)", "English (America)", "Italian", "Italian+Adam", "Afrikaans", "German",
                   "French", "Latin"}},
        {"it-IT", {"Italian", "Italian+Adam", "Afrikaans", "German", "English (Great Britain)", "English (America)",
                   "French", "Latin"}},
        {"", {"Italian", "Italian+Adam", "Afrikaans", "German", "English (Great Britain)", "English (America)",
              "French", "Latin"}},
        {"la", {"Latin", "Italian", "Italian+Adam", "Afrikaans", "German", "English (Great Britain)",
                "English (America)", "French"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(speech::orderVoices(kOffered, c.bookLanguage)), c.expected) << c.bookLanguage;
}

// Codes are matched without case. A region is kept in parentheses as written, underscore included,
// and an unknown code comes back unchanged.
TEST(Voices, LanguagesAreNamedInItalianWhereTheProgramKnowsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"it", "italiano"}, {"en-GB", "inglese (en-GB)"}, {"FR", "francese"}, {"pt_BR", "portoghese (pt_BR)"},
        {"grc", "greco antico"}, {"yue", "yue"}, {"", ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(speech::languageName(code), name) << code;
}
