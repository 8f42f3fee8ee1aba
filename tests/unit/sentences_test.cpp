/*
 * Table tests for speech::splitSentences, which returns UTF-16 spans over a text, and for
 * speech::hasWords. The helper converts each case to UTF-16, cuts out each span and converts it
 * back to UTF-8, so the expectations are plain strings; surrounding whitespace is already excluded
 * by the spans. The cases pin down the splitting rules for abbreviations, initials, numbers, Roman
 * numerals, ellipses, quotations, and the cutting of long sentences at line breaks or semicolons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textconv.h"
#include "speech/sentences.h"

using speech::splitSentences;

namespace {

// The sentences as texts, for the tables below.
std::vector<std::string> sentences(const std::string& utf8) {
    // Spans count UTF-16 code units, so each substring must be taken from the UTF-16 text. Using
    // those offsets on the UTF-8 input would cut multibyte characters.
    const std::u16string text = text::utf8ToUtf16(utf8);
    std::vector<std::string> out;
    for (const speech::TextSpan& s : splitSentences(text))
        out.push_back(text::utf16ToUtf8(text.substr(s.begin, s.end - s.begin)));
    return out;
}

struct Case {
    const char* text;
    std::vector<std::string> expected;
};

void expectCases(const std::vector<Case>& cases) {
    // The input text is printed with any mismatch to name the failing row.
    for (const Case& c : cases) EXPECT_EQ(sentences(c.text), c.expected) << c.text;
}

}  // namespace

// A break needs a full stop, question or exclamation mark followed by a word not in lower case.
// Digits and upper-case accented letters start a sentence, while a lower-case word, including one
// with an accented first letter, continues it. Empty or blank input gives no spans.
TEST(Sentences, EndAtAFullStopQuestionOrExclamationBeforeAWordThatIsNotInLowerCase) {
    expectCases({
        {"Piove. Esco lo stesso.", {"Piove.", "Esco lo stesso."}},
        {"Vieni? Non so! Forse.", {"Vieni?", "Non so!", "Forse."}},
        {"  Una sola frase senza punto  ", {"Una sola frase senza punto"}},
        {"Chi è? disse lui.", {"Chi è? disse lui."}},
        {"Era il 1848. 12 persone lo videro.", {"Era il 1848.", "12 persone lo videro."}},
        {"Finì così.\nPoi ricominciò.", {"Finì così.", "Poi ricominciò."}},
        {"È tardi. Èra ora.", {"È tardi.", "Èra ora."}},
        {"Fine. à la carte", {"Fine. à la carte"}},
        {"", {}},
        {"   ", {}},
    });
}

// Abbreviations and single-letter initials do not end a sentence before a capitalised name. An
// abbreviation that closes a sentence, such as ecc. or a.C. before a capital, does end it. A
// lower-case word after it still gives no break.
TEST(Sentences, AbbreviationsAndInitialsEndNoSentence) {
    expectCases({
        {"Vedi pag. 12 e pag. 13. Poi basta.", {"Vedi pag. 12 e pag. 13.", "Poi basta."}},
        {"Il Sig. Rossi arrivò. La Sig.ra Bianchi no.", {"Il Sig. Rossi arrivò.", "La Sig.ra Bianchi no."}},
        {"Ne parlò il Dott. Verdi con il Prof. Neri.", {"Ne parlò il Dott. Verdi con il Prof. Neri."}},
        {"Comprò pane, latte ecc. Poi tornò.", {"Comprò pane, latte ecc.", "Poi tornò."}},
        {"Pane, latte ecc. e uova.", {"Pane, latte ecc. e uova."}},
        {"Lo scrisse A. Manzoni nel 1827.", {"Lo scrisse A. Manzoni nel 1827."}},
        {"(cfr. pag. 3) Così.", {"(cfr. pag. 3) Così."}},
        {"Morì nel 44 a.C. Il senato tacque.", {"Morì nel 44 a.C.", "Il senato tacque."}},
    });
}

// Dots and commas inside numbers never split. A number or Roman numeral with a dot at the start of
// the text is a label, but a Roman numeral later in the text ends its sentence.
TEST(Sentences, NumbersAndCountingLabelsStayWhole) {
    expectCases({
        {"Costa 3,5 euro. Pesa 1.200 grammi.", {"Costa 3,5 euro.", "Pesa 1.200 grammi."}},
        {"Alle 10.30 partì.", {"Alle 10.30 partì."}},
        {"1. Introduzione", {"1. Introduzione"}},
        {"IV. Epilogo. Tutto finisce.", {"IV. Epilogo.", "Tutto finisce."}},
        {"Il capitolo IV. Poi il V.", {"Il capitolo IV.", "Poi il V."}},
    });
}

// Three dots or the single ellipsis character break only before a capital; inside parentheses or
// at the very start they do not.
TEST(Sentences, EllipsesGoOnUnlessAnewSentenceBegins) {
    expectCases({
        {"Aspetta... non so.", {"Aspetta... non so."}},
        {"Aspetta... Non so.", {"Aspetta...", "Non so."}},
        {"Aspetta\u2026 Ora vado.", {"Aspetta\u2026", "Ora vado."}},
        {"Disse (...) che era tardi.", {"Disse (...) che era tardi."}},
        {"...e poi tacque. Fine.", {"...e poi tacque.", "Fine."}},
    });
}

// Closing guillemets, quotes and parentheses after the final mark belong to the sentence they
// close. After a closing guillemet, a lower-case word or a comma continues the sentence, and a
// dash clause like gridò also stays attached.
TEST(Sentences, QuotationsCloseTheirSentence) {
    expectCases({
        {"\u00ABVieni qui!\u00BB disse Marco.", {"\u00ABVieni qui!\u00BB disse Marco."}},
        {"\u00ABVieni qui!\u00BB, disse.", {"\u00ABVieni qui!\u00BB, disse."}},
        {"Disse: \u00ABBasta.\u00BB E uscì.", {"Disse: \u00ABBasta.\u00BB", "E uscì."}},
        {"\u201CSì.\u201D \u201CNo.\u201D", {"\u201CSì.\u201D", "\u201CNo.\u201D"}},
        {"\u2014 Vieni! \u2014 gridò. \u2014 Subito!", {"\u2014 Vieni! \u2014 gridò.", "\u2014 Subito!"}},
        {"(Lo sapeva.) Ma tacque.", {"(Lo sapeva.)", "Ma tacque."}},
    });
}

// Twelve lines of verse make a sentence long enough to be cut at each line break, giving 12 pieces
// without their newlines. Ten clauses with no line breaks are cut after each semicolon, which
// stays with its piece, giving 11 pieces with "fine" last.
TEST(Sentences, ALongSentenceIsCutAtItsLinesElseAfterSemicolons) {
    std::string verse;
    for (int i = 0; i < 12; ++i) verse += "Nel mezzo del cammin di nostra vita\n";
    const std::vector<std::string> lines = sentences(verse);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "Nel mezzo del cammin di nostra vita");

    std::string clauses;
    for (int i = 0; i < 10; ++i) clauses += "una parte abbastanza lunga della frase; ";
    const std::vector<std::string> parts = sentences(clauses + "fine");
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_EQ(parts.front(), "una parte abbastanza lunga della frase;");
    EXPECT_EQ(parts.back(), "fine");

    // A short one keeps its line breaks and semicolons.
    EXPECT_EQ(sentences("Uno;\ndue; tre."), std::vector<std::string>{"Uno;\ndue; tre."});
}

// hasWords is true when any letter or digit appears, including non-ASCII letters. Punctuation,
// dashes, spaces and the empty string give false.
TEST(Sentences, WordsAreLettersOrDigits) {
    for (const char* none : {"* * *", "\u2014", "...", " ", ""}) EXPECT_FALSE(speech::hasWords(text::utf8ToUtf16(none))) << none;
    for (const char* some : {"a", "7", "\u00E8", "\u03B1", "* 3 *"}) EXPECT_TRUE(speech::hasWords(text::utf8ToUtf16(some))) << some;
}
