#include "speech/sentences.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace speech {
namespace {

// Longer than this, a sentence is cut at its line breaks or after ";" and
// ":": a poem or a list laid out with line breaks and no full stop would be
// one highlight as long as the page, and "Frase successiva" would skip all of
// it.
constexpr size_t kLongSentence = 300;

// Abbreviations whose dot ends no sentence: they come before a name or a
// number ("Sig. Rossi", "pag. 12"). "ecc." is not among them: it often ends
// one, and a word in lower case after it keeps the sentence going anyway.
constexpr std::u16string_view kAbbreviations[] = {
    u"sig", u"sigg", u"dott", u"prof", u"avv", u"ing", u"arch", u"geom", u"rag", u"on", u"egr", u"gent",
    u"spett", u"mons", u"fr", u"sr", u"pag", u"pagg", u"pp", u"cap", u"capp", u"vol", u"voll", u"fig",
    u"figg", u"tab", u"tav", u"cit", u"op", u"ed", u"trad", u"nr", u"num", u"tel", u"vd", u"cfr",
    u"es", u"ca", u"cca", u"art", u"artt", u"lett", u"sec", u"mr", u"dr"};

bool isTerminator(char16_t c) { return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026'; }

// What may close a sentence after its full stop.
bool isCloser(char16_t c) {
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'}' || c == u'\u00BB' || c == u'\u201D' ||
           c == u'\u2019' || c == u'\u203A';
}

// What may open the next one before its first word.
bool isOpener(char16_t c) {
    return c == u'"' || c == u'\'' || c == u'(' || c == u'[' || c == u'{' || c == u'\u00AB' || c == u'\u201C' ||
           c == u'\u2018' || c == u'\u2039' || c == u'\u201E' || c == u'-' || c == u'\u2013' || c == u'\u2014';
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Lower-case letters of the Latin, Greek and Cyrillic alphabets: a word
// beginning with one goes on with the sentence.
bool isLower(char16_t c) {
    if (c >= u'a' && c <= u'z') return true;
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c >= 0x100 && c <= 0x17F) return c % 2 == 1 && c != 0x130 && c != 0x138;  // pairs, the capital first
    if (c >= 0x3B1 && c <= 0x3C9) return true;
    if (c >= 0x430 && c <= 0x45F) return true;
    return false;
}

bool isLetter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    if (c < 0xC0) return false;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x300 && c <= 0x36F) return false;    // combining marks
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, operators, boxes
    if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
    if (c >= 0xD800 && c <= 0xDFFF) return false;  // emoji and the like
    if (c >= 0xFE30 && c <= 0xFE4F) return false;
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    return true;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isRomanNumeral(std::u16string_view s) {
    return !s.empty() && s.size() <= 6 && std::all_of(s.begin(), s.end(), [](char16_t c) {
        return c == u'I' || c == u'V' || c == u'X' || c == u'L' || c == u'C' || c == u'D' || c == u'M';
    });
}

bool isAbbreviation(std::u16string_view word) {
    std::u16string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    return std::find(std::begin(kAbbreviations), std::end(kAbbreviations), lower) != std::end(kAbbreviations);
}

TextSpan trimmed(std::u16string_view text, size_t begin, size_t end) {
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return {begin, end};
}

// Whether the full stop at `dot`, in the sentence that began at `start`,
// belongs to its word rather than ending the sentence.
bool dotKeepsSentence(std::u16string_view text, size_t start, size_t dot) {
    size_t wordStart = dot;
    while (wordStart > start && !isSpace(text[wordStart - 1]) && !isOpener(text[wordStart - 1])) --wordStart;
    const std::u16string_view word = text.substr(wordStart, dot - wordStart);
    if (word.empty()) return false;
    if (isAbbreviation(word)) return true;
    if (word.size() == 1 && isLetter(word[0])) return true;  // an initial
    // A number or letter that counts, alone before its dot: "1. Primo".
    const TextSpan before = trimmed(text, start, dot);
    const std::u16string_view label = text.substr(before.begin, before.end - before.begin);
    if (label != word) return false;
    return (label.size() <= 3 && std::all_of(label.begin(), label.end(), isDigit)) || isRomanNumeral(label);
}

void addSpan(TextSpan span, std::vector<TextSpan>& out) {
    if (span.end > span.begin) out.push_back(span);
}

// Cuts a long sentence after each of the separators, as long as the pieces
// are long enough to keep.
void cutAt(std::u16string_view text, TextSpan span, std::u16string_view separators, std::vector<TextSpan>& out) {
    size_t from = span.begin;
    for (size_t i = span.begin; i + 1 < span.end; ++i) {
        if (separators.find(text[i]) == std::u16string_view::npos) continue;
        // After the separator, at white space (a line break is its own).
        const bool lineBreak = text[i] == u'\n';
        if (!lineBreak && !isSpace(text[i + 1])) continue;
        addSpan(trimmed(text, from, lineBreak ? i : i + 1), out);
        from = i + 1;
    }
    addSpan(trimmed(text, from, span.end), out);
}

}  // namespace

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0xA0 || c == 0x2028 ||
           c == 0x2029 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000;
}

bool hasWords(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return isLetter(c) || isDigit(c); });
}

std::vector<TextSpan> splitSentences(std::u16string_view text) {
    std::vector<TextSpan> sentences;
    const size_t n = text.size();
    size_t start = 0;
    size_t i = 0;
    while (i < n) {
        if (!isTerminator(text[i])) {
            ++i;
            continue;
        }
        const size_t stop = i;
        while (i < n && isTerminator(text[i])) ++i;
        const bool singleDot = i == stop + 1 && text[stop] == u'.';
        while (i < n && (isCloser(text[i]) || isTerminator(text[i]))) ++i;
        // Inside a word or a number ("1.200", "a.C."), or before a comma.
        if (i < n && !isSpace(text[i])) continue;
        size_t next = i;
        while (next < n && (isSpace(text[next]) || isOpener(text[next]))) ++next;
        if (next == n) break;
        if (isLower(text[next])) continue;
        if (singleDot && dotKeepsSentence(text, start, stop)) continue;
        addSpan(trimmed(text, start, i), sentences);
        start = i;
    }
    addSpan(trimmed(text, start, n), sentences);

    std::vector<TextSpan> out;
    for (const TextSpan& s : sentences) {
        if (s.end - s.begin <= kLongSentence) {
            out.push_back(s);
            continue;
        }
        std::vector<TextSpan> lines;
        cutAt(text, s, u"\n", lines);
        for (const TextSpan& line : lines) {
            if (line.end - line.begin <= kLongSentence)
                out.push_back(line);
            else
                cutAt(text, line, u";:", out);
        }
    }
    return out;
}

}  // namespace speech
