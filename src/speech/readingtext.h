// What is read aloud of a chapter: the page gives its text in reading order
// as pieces (HtmlView's operation "readAloudText"), and these rules make of
// them the sentences the voice speaks, each knowing the stretch of the page
// it covers, so that the page can highlight it and put the caret at its
// start.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json { struct Value; }

namespace speech {

// Each block is read as a group of sentences of its own, with a pause after it.
enum class BlockKind { Paragraph, Heading, Item, Cell };

// One piece of the chapter's text, in reading order. Nothing hidden from
// view is given, nor the jump marker the reading window adds.
struct PagePiece {
    enum class Kind {
        Text,        // a text of the document, white space laid out as shown
        LineBreak,   // a line break inside a block: "\n"
        Image,       // a picture: text is its text alternative
        Formula,     // MathML: see formulaWords
        PageNumber,  // a page-number marker of the printed edition: text is its number
    };
    Kind kind = Kind::Text;
    int block = 0;  // the pieces of one block follow each other, and only they share this number
    BlockKind blockKind = BlockKind::Paragraph;
    bool inNote = false;  // inside a footnote, an endnote or an aside
    std::u16string text;
    // An image: false when it has no text alternative at all (an empty one
    // marks a picture that only decorates, which is not read).
    bool described = true;
    // A formula: its words (the book's, or those the program made for it:
    // what the screen reader hears too; empty while it has none) and its
    // alttext; text is the formula's own text.
    std::u16string label, alttext;
};

// A place in the pieces: before character `offset` of a piece's text; for an
// image, a formula or a page number, 0 is before it and 1 after it.
struct PiecePoint {
    int piece = 0;
    int offset = 0;
    friend auto operator<=>(const PiecePoint&, const PiecePoint&) = default;
};

// A place in a chapter that a new layout and a new load keep: the element,
// counted in document order as the view counts it (HtmlView::caretPlace),
// and a character of its text.
struct ChapterPlace {
    int element = 0;
    int character = 0;
    friend bool operator==(const ChapterPlace&, const ChapterPlace&) = default;
};

// The page's answer: the pieces, where the reader is (the caret, or without
// one the first text in view) and, when one was asked for, where a place of
// the chapter lies among the pieces.
struct PageText {
    std::vector<PagePiece> pieces;
    std::optional<PiecePoint> reader;
    std::optional<PiecePoint> place;
};
// Nothing for an answer that is not one.
std::optional<PageText> pageTextFromJson(const json::Value& answer);

struct ReadingOptions {
    bool pageNumbers = false;  // "Leggi i numeri di pagina"
    bool notes = false;        // "Leggi le note"
};

// One sentence to speak, and the stretch of the page it covers.
struct Sentence {
    std::string text;  // UTF-8
    PiecePoint start;
    PiecePoint end;
    int pauseAfter = 0;  // milliseconds of silence after it: the end of a block
};

// The sentences of the pieces: the text of each block cut into sentences
// (splitSentences), across the inline elements it is made of; an image as
// "Immagine: " and its text alternative, a page number as "Pagina " and its
// number, each a sentence of its own; a formula by its words inside its
// sentence. Page numbers and notes only when the options say so; sentences
// without a word (a row of stars) are left out.
std::vector<Sentence> sentencesOf(const std::vector<PagePiece>& pieces, const ReadingOptions& options);

// The words a formula is spoken with: its words, else its alttext, else its
// text.
std::u16string formulaWords(const PagePiece& formula);

// The sentence a reader at this point is in: the first that does not end
// before it (sentences.size() when all do).
size_t sentenceAt(const std::vector<Sentence>& sentences, PiecePoint point);

// The text with the characters SSML gives a meaning to escaped, and the
// characters XML does not allow left out.
std::string escapeForSsml(std::string_view utf8);
// One message of the voice: the index mark, the text, then the pause.
std::string ssmlMessage(std::string_view text, std::string_view mark, int pauseAfter);

}  // namespace speech
