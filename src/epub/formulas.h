// The formulas (MathML <math> elements) of a chapter document, and their
// spoken words put where the view gives them to the screen reader: the
// element's aria-label, which becomes its accessible name. A formula is then
// heard as one whole, and read aloud finds the same words there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formulas {

// A <math> element (any prefix) found in a chapter's text.
struct Formula {
    size_t start = 0;        // its "<"
    size_t startTagEnd = 0;  // the ">" (or "/>") that closes its start tag
    size_t end = 0;          // just past its end tag; the text's end when it has none
    std::string startTag;    // as written
    std::string mathml;      // the element as the engine reads it: names without prefix
};

// Every formula of a text whose markup is ASCII (UTF-8 or a single-byte
// code page), in document order, outside comments, CDATA and processing
// instructions; not one whose start tag runs over other markup (a quote
// left open). A formula inside another is part of it. Never throws.
std::vector<Formula> findFormulas(std::string_view text);

// The words the book gives a formula in its start tag: its aria-label, else
// its alttext, white space collapsed; empty without either.
std::string bookWords(std::string_view startTag);

// The text of a formula's tokens, in order, one space between them: what is
// said of a formula the engine cannot read.
std::string tokenText(std::string_view mathml);

// Gives the engine's words for a formula's MathML: nothing when the engine
// cannot read it, an empty text when there is no engine to ask.
using Speaker = std::function<std::optional<std::string>(std::string_view mathml)>;

// What labelFormulas gave a formula of a chapter: its words (empty when it
// got none: it has a label of the book's, or nothing can be said of it) and
// its text without white space, by which the document shown knows it.
struct Given {
    std::string words;
    std::string text;
    friend bool operator==(const Given&, const Given&) = default;
};

struct Labelled {
    std::string bytes;        // the chapter with its labels
    int labelled = 0;         // labels added
    std::vector<Given> given;  // one for each formula found, in order
};

// A chapter file's bytes (with its byte-order mark, in its own encoding)
// with an aria-label on every formula that has none: the book's alttext,
// else the speaker's words, else (the engine there but unable to read it)
// its token text. Without a speaker only the book's alttext is used. The
// file keeps its encoding and mark. Never throws on malformed input.
Labelled labelFormulas(std::string_view fileBytes, const Speaker& speaker);

// The formulas of a chapter file given their words by labelFormulas, the
// file replaced atomically when any got a label; what each was given. A
// missing file gives nothing. Throws fileio::FileError when the file cannot
// be read or written, and whatever the speaker throws, the file then left
// as it was.
std::vector<Given> labelChapterFile(const std::filesystem::path& file, const Speaker& speaker);

// The formulas of a chapter as labelChapterFile gives them, as one JSON text
// ([[words, text], ...]) and back; nothing back from a text that is not one.
std::string givenToJson(const std::vector<Given>& given);
std::optional<std::vector<Given>> givenFromJson(std::string_view json);

}  // namespace formulas
