// The style sheet (chapterprep::kStyleSheetFileName) through which the reader's zoom and colour
// scheme reach every chapter (each chapter links it, see chapterprep.h).
#pragma once

#include "epub/chapterprep.h"
#include "platform/colours.h"
#include "shell/settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace stylesheet {

// The style sheet's text for a zoom percentage and colour scheme: one ASCII
// line without terminator.
std::string styleSheetText(int zoom, ColourScheme color);

// What the views lay over a book's own style (see readerStyleSheet and
// textZoom): the reader's zoom, colours and text appearance.
struct ReaderStyle {
    int zoom = 100;  // percent
    ColourScheme color = ColourScheme::White;
    TextAppearance appearance;
    // The desktop's colours while its theme is a high-contrast one and the
    // appearance follows it (found at the window edge).
    std::optional<ColourPair> highContrast;
    friend bool operator==(const ReaderStyle&, const ReaderStyle&) = default;
};

// The rules that the views add to every document at the user level of the
// cascade, where "!important" wins over every rule of the book, its own
// "!important" ones included. "ravelund.css" sets colours and size on the
// body alone, and a book's rules for its boxes, headings and links win over
// it; these make the page's colours (the scheme's, or those that take its
// place: see pageColours) reach every element:
// - every text in the text colour (in the black scheme links yellow and
//   visited links a light red, which unlike pure red keeps 7 to 1 on
//   black), links underlined so that they are still told from the text;
// - the page colour behind all of it: the book's backgrounds, background
//   images and shadows go, its borders take the text colour;
// - images, drawings, videos and the highlight anchors of a find keep their
//   own look, and the reader's highlights take theirs (see
//   highlights::highlightStyleRules);
// - every line wraps within the view, long words and preformatted text
//   included, and nothing is wider than the view;
// - the element the recorded voice plays in the reader's highlight
//   (the scheme's highlight), its links and inner elements in its text colour;
// - the body's size stays at 100%: the views apply the zoom as their text
//   zoom (textZoom), which reaches sizes given in pixels or points too;
//   pictures grow with it by a zoom of their own;
// and the text's appearance reaches every element, headings, lists,
// tables, formulas and the text of drawings included; each setting at its
// default adds nothing: the typeface (code keeps a fixed width, formulas
// fall back on a mathematical face), line height, word and letter spacing,
// flush-left paragraphs, the margins and the longest line.
std::string readerStyleSheet(const ReaderStyle& style);

// The views' text zoom factor for a zoom percentage, held within the
// bounds of the options (50 to 300).
double textZoom(int zoom);

// The zoom after "Aumenta font" (up) or "Diminuisci font": ten points more
// up to 300, ten less down to 50; a zoom already past 290 or below 60 stays.
int changedZoom(int zoom, bool up);

// Where the style sheet goes: the folder of the first spine document.
std::string styleSheetPath(std::string_view packageFolder, std::string_view firstSpineHref);

// Writes the style sheet into the folder of the first spine document,
// replacing the file atomically. It is stored in `encoding` (the encoding of
// the last chapter document prepared in this run, ANSI before any) with that
// encoding's byte-order mark. A book with an empty spine gets none: returns
// false. Throws fileio::FileError when the file cannot be written.
bool writeStyleSheet(std::string_view packageFolder, const std::vector<std::string>& spineHrefs,
                     int zoom, ColourScheme color,
                     chapterprep::TextEncoding encoding = chapterprep::TextEncoding::Ansi);

}  // namespace stylesheet
