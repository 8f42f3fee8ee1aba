// The reader's highlights in a book: passages of a chapter marked in one of
// four colours, each with an optional note and the time it was made, kept
// in the file "highlightfile.bin" of the book folder.
//
// A highlight is anchored to its chapter by the text of the chapter's body
// as the page holds it (every text node in document order, PageText): its
// first and last characters as an element of the chapter (counted in
// document order, as the reading view's landings count them) and a
// character of that element's text, with the highlighted text itself to
// check the anchor against and the place of that text in the whole
// chapter. None of it depends on the layout, so a change of the font size,
// spacing or colours keeps every highlight in place; a chapter whose text
// changed finds a highlight again by its words, and drops it only when they
// are gone.
//
// The file, little-endian as the program's other data files: the header
// "EVID" as four UTF-16LE code units, a 16-bit count, then each highlight:
// the chapter's spine index, the first element and character, the last
// element and character (just after the last highlighted one), the place
// of the text in the chapter, the first element among the chapter's
// measured elements (32 bits each, signed), the colour (16 bits), the time
// (a double: days since 1899-12-30, local time, as the catalogue keeps
// it), the highlighted text (32-bit byte length, UTF-16LE units) and the
// note (16-bit byte length, UTF-16LE units).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "epub/bookmodel.h"
#include "platform/colours.h"
#include "platform/result.h"

namespace highlights {

inline constexpr std::string_view kFileName = "highlightfile.bin";
inline constexpr std::string_view kHeader{"E\0V\0I\0D\0", 8};

enum class Colour : std::uint16_t { Giallo, Verde, Azzurro, Rosa };
inline constexpr std::array kColours{Colour::Giallo, Colour::Verde, Colour::Azzurro, Colour::Rosa};

// The colour's name as the reader chooses it: "Giallo", "Verde", "Azzurro",
// "Rosa"; and as it qualifies a highlight: "gialla", "verde", "azzurra",
// "rosa".
std::string_view colourName(Colour colour);
std::string_view colourAdjective(Colour colour);

// How a highlight of this colour looks in a colour scheme: on the light
// pages a light colour under black text, on the black page a dark one under
// white text, the text at least 4.5 to 1 against it in every one.
struct Look {
    std::uint32_t background;  // 0xRRGGBB
    std::uint32_t text;
};
Look colourLook(Colour colour, ColourScheme scheme);

// What the screen reader says where a highlight begins and where it ends,
// as it reads the text: "inizio evidenziazione gialla, " and ", fine
// evidenziazione gialla" (the screen reader knows the view's mark elements
// only by such words, which the view shows at no size). Both name the
// colour: a line that begins in a highlight is read from its first
// character of the book, after the words at the start.
struct SpokenWords {
    std::string before;
    std::string after;
};
SpokenWords spokenWords(Colour colour);

// The rules that give the highlights of a page (the mark elements the view
// wraps round their text) their look in the scheme, and keep the words for
// the screen reader out of sight and out of the caret's way, to follow the
// rules the views lay over every document.
std::string highlightStyleRules(ColourScheme scheme);

struct THighlight {
    std::int32_t spIndex = 0;         // chapter, as a spine index
    std::int32_t startElement = -1;   // element of the first character; -1: the body itself
    std::int32_t startCharacter = 0;  // that character, in the element's text
    std::int32_t endElement = -1;     // element of the last character
    std::int32_t endCharacter = 0;    // just after it, in that element's text
    std::int32_t textStart = 0;       // the first character in the chapter's text
    // The first element among those the counting of pages keeps of the
    // chapter, whose place gives the highlight's page; -1 when it has none.
    std::int32_t measuredElement = -1;
    Colour colour = Colour::Giallo;
    double time = 0;       // when it was made or last changed
    std::u16string text;   // the highlighted text, as the chapter's text has it
    std::u16string note;   // empty: none
    friend bool operator==(const THighlight&, const THighlight&) = default;
};

using THighlightList = epub::TRecordList<THighlight>;

// The file's bytes. A note longer than the 16-bit length holds (as a
// note's text, notes::kMaxTextUnits) is cut to fit; more than 65535
// highlights are not stored.
std::string encodeHighlights(const THighlightList& list);
// The highlights in a file's bytes, into list (emptied first);
// NotAHighlightFile when the header is not "EVID". A file that ends inside a
// highlight keeps the whole highlights before it; an unknown colour reads
// as yellow.
Result decodeHighlights(std::string_view bytes, THighlightList& list);

// The file of a book folder (given without trailing separator).
std::string highlightFilePath(std::string_view epubFolder);
// Reads the book's file into list (emptied first). Missing, Unreadable or
// NotAHighlightFile, each naming the file, leave it empty.
Result readHighlightFile(const std::string& path, THighlightList& list);
// Replaces the file atomically; throws fileio::FileError on failure.
void writeHighlightFile(const THighlightList& list, const std::string& path);

// The text of a chapter's body as the reading view holds it: every text
// node in document order (the view's own jump marker left out), and the
// body's elements in document order, each with the span of its text and its
// place among the elements the counting of pages keeps (-1 for one it does
// not keep). With it, the reader's selection, or the caret as an empty
// range, in that text, when there is one.
struct PageText {
    struct Element {
        int start = 0;
        int end = 0;
        int measured = -1;
        friend bool operator==(const Element&, const Element&) = default;
    };
    struct Range {
        int start = 0;
        int end = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    std::u16string text;
    std::vector<Element> elements;
    std::optional<Range> selection;
};

// A highlight of the range [start, end) of the chapter's text, without the
// white space at its ends: anchored to its elements, its text kept. Nothing
// for a range outside the text or one of white space only.
std::optional<THighlight> highlightOf(const PageText& page, int spIndex, int start, int end);

// A highlight found again in its chapter's text as the page holds it now.
enum class Fit {
    Same,   // its elements and characters still hold its text
    Moved,  // its text is elsewhere (the nearest place to the old one): anchored there anew
    Lost,   // its text is no longer in the chapter
};
// Finds the highlight in the page's text; a highlight that moved, or whose
// text lies elsewhere in the chapter's text than it did, is anchored anew
// in place.
Fit findAgain(const PageText& page, THighlight& highlight);

// What the view marks in the chapter shown: a range of its text in a colour.
struct Mark {
    int start = 0;
    int end = 0;
    Colour colour = Colour::Giallo;
    friend bool operator==(const Mark&, const Mark&) = default;
};

// A text as it reads on one line: every run of white space (line breaks
// included) one space, none at the ends.
std::u16string oneLine(std::u16string_view text);

// A highlight's text or note as a row of a list shows it: on one line, and
// when longer than `longest` cut at the end of a word with "…" after it,
// since the screen reader speaks the whole row.
std::u16string rowText(std::u16string_view text, size_t longest = 200);

// What "n evidenziazioni non si trovano più nel testo." tells, for n lost.
std::string lostHighlightsText(int lost);

// The highlights of the open book and their file: kept in book order (by
// chapter and place in the chapter's text), every change written at once.
class BookHighlights {
public:
    // Reads the book's file; a file that is none (NotAHighlightFile, to be
    // told) is kept until a highlight is written. No file, or one that
    // cannot be read, is a book without highlights yet: an Ok result.
    Result open(std::string path);
    void close();

    const THighlightList& list() const { return list_; }
    const std::string& path() const { return path_; }

    // These write the file; they throw fileio::FileError when it cannot be
    // written, the change kept in memory. add returns the new highlight's
    // place in the list.
    int add(THighlight highlight);
    void change(int index, Colour colour, std::u16string note, double time);
    void remove(int index);
    void write();

    // The chapter shown: its highlights found again in its text, those
    // moved anchored anew, those lost dropped. The file is not written:
    // `changed` tells whether it is to be.
    struct Found {
        int lost = 0;
        bool changed = false;
    };
    Found findInChapter(int spIndex, const PageText& page);
    // The marks of a chapter's highlights, in book order.
    std::vector<Mark> marksOf(int spIndex) const;
    bool hasChapter(int spIndex) const;

    // The highlight after (forward) or before the place `position` of the
    // chapter's text in chapter spIndex, in book order; nothing when there
    // is none. A highlight is after the place when it begins after it.
    std::optional<int> adjacent(int spIndex, int position, bool forward) const;

private:
    void sort();

    THighlightList list_;
    std::string path_;
};

}  // namespace highlights
