// Italian text cut into the sentences read aloud one after another: the
// voice speaks one sentence at a time, and the reader sees it highlighted.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace speech {

// A sentence of a text, in UTF-16 units: from its first character that is
// not white space to just after its last (closing quotes and brackets after
// its end included).
struct TextSpan {
    size_t begin = 0;
    size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The sentences of a text (UTF-16), in order, none empty. A sentence ends
// at ".", "!", "?", "…" or "..." followed by white space and a word that does
// not begin in lower case (opening quotes, brackets and dashes before it do
// not count), or at the end of the text. Not at the dot of an abbreviation
// that comes before a name or a number ("Sig.", "pag.", "Dott."), of an
// initial ("A. Manzoni"), or of a number or letter that counts ("1. Primo",
// "IV. Epilogo"); never inside a number ("1.200", "3,5"). A sentence longer
// than a line of a long poem is cut at its line breaks, else after ";" or ":".
std::vector<TextSpan> splitSentences(std::u16string_view text);

// Whether a UTF-16 unit is white space as the page lays it out (line breaks
// and the no-break space included).
bool isSpace(char16_t c);

// Whether the text has anything to say: a letter or a digit (a row of stars
// or dashes between two scenes has not).
bool hasWords(std::u16string_view text);

}  // namespace speech
