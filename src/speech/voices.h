// The voices offered in the dialog "Voce", in the order a reader looks for
// them, each with its language in words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "speech/speechservice.h"

namespace speech {

// The voices of the book's language first, then the Italian ones, then the
// others, each group by language and name; a language matches by its first
// part ("en" the voices "en-GB" and "en-US", "en-US" those two as well).
std::vector<Voice> orderVoices(std::vector<Voice> voices, std::string_view bookLanguage);

// A language code in Italian words: "italiano" for "it", "inglese (en-GB)"
// for "en-GB"; a language without Italian words here is named by its code.
std::string languageName(std::string_view code);

}  // namespace speech
