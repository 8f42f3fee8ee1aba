/*
 * Implements the highlight model: colour names and looks with the CSS that paints them, the binary
 * file format, anchoring a selection to a chapter's text and finding it again after that text
 * changes, and BookHighlights, which keeps the list in book order and writes the file after each
 * add, change or remove. The anchoring helpers turn a character offset into an element plus an
 * offset inside it and back. findAgain first trusts that anchor and falls back to a search by the
 * text. findInChapter changes the list without writing it.
 */
#include "search/highlights.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "platform/binaryio.h"
#include "platform/fileio.h"

namespace highlights {
namespace {

// One row per Colour, indexed by its numeric value; light and dark are 0xRRGGBB backgrounds.
struct ColourEntry {
    std::string_view name;
    std::string_view adjective;
    std::uint32_t light;  // on the white and sepia pages, under black text
    std::uint32_t dark;   // on the black page, under white text
};

constexpr ColourEntry kTable[] = {
    {"Giallo", "gialla", 0xFFEE58, 0x665500},
    {"Verde", "verde", 0xA5D6A7, 0x1B5E20},
    {"Azzurro", "azzurra", 0x90CAF9, 0x0D47A1},
    {"Rosa", "rosa", 0xF8BBD0, 0x880E4F},
};

const ColourEntry& entry(Colour colour) {
    const auto i = static_cast<size_t>(colour);
    // A value outside the table falls back to the first row.
    return kTable[i < std::size(kTable) ? i : 0];
}

std::string hex(std::uint32_t rgb) {
    char digits[8];
    // Masked to 24 bits and printed as six upper-case hex digits, e.g. 0x12AB gives "#0012AB"; the
    // buffer holds the '#', six digits and the terminator.
    std::snprintf(digits, sizeof digits, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return digits;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0xA0; }

// The key of book order: chapter first, then the first character's place in the chapter's text.
auto bookOrder(const THighlight& h) { return std::tie(h.spIndex, h.textStart); }

// The first character of an element's text in the chapter's text; the body
// (-1) begins it. Nothing for an element the page does not have.
std::optional<int> elementStart(const PageText& page, int element) {
    if (element == -1) return 0;
    if (element < 0 || static_cast<size_t>(element) >= page.elements.size()) return std::nullopt;
    return page.elements[static_cast<size_t>(element)].start;
}

std::optional<int> elementEnd(const PageText& page, int element) {
    if (element == -1) return static_cast<int>(page.text.size());
    if (element < 0 || static_cast<size_t>(element) >= page.elements.size()) return std::nullopt;
    return page.elements[static_cast<size_t>(element)].end;
}

// The innermost element holding the character at `position` (or, for the
// end of a range, the one just before it); -1, the body, when none does.
// Elements come in document order, an element before the ones inside it.
int elementAt(const PageText& page, int position, bool endOfRange) {
    int found = -1;
    for (size_t i = 0; i < page.elements.size(); ++i) {
        const PageText::Element& e = page.elements[i];
        // A start belongs to an element's [start, end), an end to its (start, end]. Since inner
        // elements come later, the last match is the innermost. Example: a paragraph over 0..10
        // holding an emphasis over 4..8; position 4 as a start gives the emphasis, as an end the
        // paragraph.
        const bool holds = endOfRange ? e.start < position && position <= e.end : e.start <= position && position < e.end;
        if (holds) found = static_cast<int>(i);
    }
    return found;
}

void anchorAt(const PageText& page, int start, int end, THighlight& h) {
    h.startElement = elementAt(page, start, false);
    // elementAt gives -1 or a valid index, so elementStart always has a value here; the characters
    // are offsets from that element's first character.
    h.startCharacter = start - *elementStart(page, h.startElement);
    h.endElement = elementAt(page, end, true);
    h.endCharacter = end - *elementStart(page, h.endElement);
    h.textStart = start;
    // A highlight that starts directly in the body gets -1.
    h.measuredElement = h.startElement >= 0 ? page.elements[static_cast<size_t>(h.startElement)].measured : -1;
}

// Where the anchor's elements and characters put the highlight's text, when
// they still hold it.
bool anchorHolds(const PageText& page, const THighlight& h) {
    const std::optional<int> start = elementStart(page, h.startElement);
    const std::optional<int> startLimit = elementEnd(page, h.startElement);
    const std::optional<int> end = elementStart(page, h.endElement);
    const std::optional<int> endLimit = elementEnd(page, h.endElement);
    // Elements no longer on the page, or negative offsets, mean the anchor does not hold.
    if (!start || !end || h.startCharacter < 0 || h.endCharacter < 0) return false;
    const long long from = static_cast<long long>(*start) + h.startCharacter;
    const long long to = static_cast<long long>(*end) + h.endCharacter;
    // Both ends must stay inside their elements and lie exactly the text's length apart before the
    // text itself is compared; long long keeps the sums from overflowing.
    if (from > *startLimit || to > *endLimit || to - from != static_cast<long long>(h.text.size())) return false;
    return std::u16string_view(page.text).substr(static_cast<size_t>(from), h.text.size()) == h.text;
}

}  // namespace

std::string_view colourName(Colour colour) { return entry(colour).name; }
std::string_view colourAdjective(Colour colour) { return entry(colour).adjective; }

Look colourLook(Colour colour, ColourScheme scheme) {
    // The black scheme takes the dark background under white text; every other scheme takes the
    // light one under black text.
    if (scheme == ColourScheme::Black) return {entry(colour).dark, 0xFFFFFF};
    return {entry(colour).light, 0x000000};
}

SpokenWords spokenWords(Colour colour) {
    const std::string adjective(colourAdjective(colour));
    return {"inizio evidenziazione " + adjective + ", ", ", fine evidenziazione " + adjective};
}

std::string highlightStyleRules(ColourScheme scheme) {
    // At no size the words take no room, and not selectable the caret steps
    // over them, yet the screen reader reads them with their line.
    std::string css = "[data-ravelund-spoken] { font-size: 0 !important; -webkit-user-select: none !important;"
                      " user-select: none !important; }\n";
    for (const Colour colour : kColours) {
        const Look look = colourLook(colour, scheme);
        // The id in :not() gives the rule an id's weight: it wins over the
        // rules that make the text of links and of a find's anchors take
        // their colour, which could be the highlight's own.
        css += "mark[data-ravelund-highlight=\"" + std::to_string(static_cast<int>(colour)) +
               "\"]:not(#ravelund-none) { background-color: " + hex(look.background) +
               " !important; color: " + hex(look.text) + " !important; -webkit-text-fill-color: " +
               hex(look.text) + " !important; }\n";
    }
    return css;
}

std::string encodeHighlights(const THighlightList& list) {
    std::string out(kHeader);
    // The count field is 16 bits, so only the first 65535 highlights are written; the list being
    // in book order, those left out are the latest in the book.
    const size_t n = std::min<size_t>(list.items().size(), 0xFFFF);
    binaryio::putU16(out, static_cast<std::uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const THighlight& h = list.items()[i];
        // The seven anchor fields go in this fixed order, which decodeHighlights reads back in the
        // same order.
        for (const std::int32_t v : {h.spIndex, h.startElement, h.startCharacter, h.endElement, h.endCharacter,
                                     h.textStart, h.measuredElement})
            binaryio::putI32(out, v);
        binaryio::putU16(out, static_cast<std::uint16_t>(h.colour));
        binaryio::putF64(out, h.time);
        binaryio::putLongText(out, h.text);
        binaryio::putText(out, h.note);
    }
    return out;
}

Result decodeHighlights(std::string_view bytes, THighlightList& list) {
    list.Clear();
    if (bytes.substr(0, kHeader.size()) != kHeader) return {ResultKind::NotAHighlightFile};
    binaryio::Reader in(bytes.substr(kHeader.size()));
    std::uint16_t count = 0;
    // Bytes too short to hold the count read as no highlights, with an Ok result.
    if (!in.u16(count)) return {};
    for (std::uint16_t i = 0; i < count; ++i) {
        THighlight h;
        std::uint16_t colour = 0;
        // A highlight cut short by the end of the bytes stops the reading; those read before it
        // stay, and the result is still Ok.
        if (!in.i32(h.spIndex) || !in.i32(h.startElement) || !in.i32(h.startCharacter) || !in.i32(h.endElement) ||
            !in.i32(h.endCharacter) || !in.i32(h.textStart) || !in.i32(h.measuredElement) || !in.u16(colour) ||
            !in.f64(h.time) || !in.longText(h.text) || !in.text(h.note))
            break;
        h.colour = colour < kColours.size() ? static_cast<Colour>(colour) : Colour::Giallo;
        list.Add(std::move(h));
    }
    return {};
}

std::string highlightFilePath(std::string_view epubFolder) {
    return std::string(epubFolder) + "/" + std::string(kFileName);
}

Result readHighlightFile(const std::string& path, THighlightList& list) {
    list.Clear();
    std::string bytes;
    // A failed read is returned as it came; only a failed decode gets the path as its subject.
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    Result decoded = decodeHighlights(bytes, list);
    if (!decoded) decoded.subject = path;
    return decoded;
}

void writeHighlightFile(const THighlightList& list, const std::string& path) {
    fileio::writeWholeFileAtomic(fileio::toPath(path), encodeHighlights(list));
}

std::optional<THighlight> highlightOf(const PageText& page, int spIndex, int start, int end) {
    // Empty or reversed ranges and ones past the text's end are refused before trimming; then
    // white space is trimmed at both ends, e.g. [0, 8) over u"  word  " becomes [2, 6), the text
    // "word".
    if (start < 0 || end <= start || static_cast<size_t>(end) > page.text.size()) return std::nullopt;
    while (start < end && isSpace(page.text[static_cast<size_t>(start)])) ++start;
    while (end > start && isSpace(page.text[static_cast<size_t>(end) - 1])) --end;
    if (start == end) return std::nullopt;
    const std::u16string_view text = std::u16string_view(page.text).substr(static_cast<size_t>(start),
                                                                           static_cast<size_t>(end - start));
    THighlight h;
    h.spIndex = spIndex;
    h.text = std::u16string(text);
    anchorAt(page, start, end, h);
    return h;
}

Fit findAgain(const PageText& page, THighlight& h) {
    // A highlight without text can never be found, so it is always lost.
    if (h.text.empty()) return Fit::Lost;
    if (anchorHolds(page, h)) {
        // The same elements, though the text before them may have changed.
        const int start = *elementStart(page, h.startElement) + h.startCharacter;
        // Anchoring again refreshes textStart and measuredElement, which shift when text before
        // the element changed.
        anchorAt(page, start, start + static_cast<int>(h.text.size()), h);
        return Fit::Same;
    }
    // The words where they are now, the nearest to where they were.
    std::optional<size_t> best;
    const auto distance = [&](size_t at) { return std::llabs(static_cast<long long>(at) - h.textStart); };
    // Every occurrence is tried, overlapping ones included, since the search restarts one past
    // each hit. The start nearest the old textStart wins, and a tie keeps the earlier one: with
    // textStart 50 and hits at 40 and 60, 40 is kept.
    for (size_t at = page.text.find(h.text); at != std::u16string::npos; at = page.text.find(h.text, at + 1))
        if (!best || distance(at) < distance(*best)) best = at;
    if (!best) return Fit::Lost;
    const int start = static_cast<int>(*best);
    anchorAt(page, start, start + static_cast<int>(h.text.size()), h);
    return Fit::Moved;
}

std::u16string oneLine(std::u16string_view text) {
    std::u16string out;
    bool space = false;
    for (const char16_t c : text) {
        if (isSpace(c)) {
            // A run of white space becomes one pending space, dropped before any text and at the
            // end: u"  a \n b  " gives u"a b".
            space = !out.empty();
            continue;
        }
        if (space) out += u' ';
        space = false;
        out += c;
    }
    return out;
}

std::u16string rowText(std::u16string_view text, size_t longest) {
    std::u16string row = oneLine(text);
    if (row.size() <= longest) return row;
    // The last space within the limit ends the last whole word; a word
    // longer than the limit is cut inside.
    const size_t space = row.rfind(u' ', longest);
    // Example with longest 10: "alpha beta gamma" has its last space within the limit at 10, so
    // the row becomes "alpha beta…"; a single word of 15 letters has no space and is cut at 10.
    row.erase(space != std::u16string::npos && space > 0 ? space : longest);
    return row + u"\u2026";
}

std::string lostHighlightsText(int lost) {
    // Exactly one takes the singular; every other count, zero included, takes the plural.
    if (lost == 1) return "1 evidenziazione non si trova pi\xC3\xB9 nel testo.";
    return std::to_string(lost) + " evidenziazioni non si trovano pi\xC3\xB9 nel testo.";
}

Result BookHighlights::open(std::string path) {
    path_ = std::move(path);
    const Result read = readHighlightFile(path_, list_);
    // Sorted at once, so a file in another order still gives the book order that add and adjacent
    // rely on.
    sort();
    // No file, or one that cannot be read, is a book without highlights yet.
    if (read.kind == ResultKind::Missing || read.kind == ResultKind::Unreadable) return {};
    return read;
}

void BookHighlights::close() {
    list_.Clear();
    path_.clear();
}

int BookHighlights::add(THighlight highlight) {
    // After the ones that begin at the same place: a highlight made later
    // is listed later.
    const auto at = std::upper_bound(list_.items().begin(), list_.items().end(), highlight,
                                     [](const THighlight& a, const THighlight& b) { return bookOrder(a) < bookOrder(b); });
    const int index = static_cast<int>(at - list_.items().begin());
    list_.items().insert(at, std::move(highlight));
    // When the write throws, the highlight is already inserted and stays in memory, and no index
    // is returned.
    write();
    return index;
}

void BookHighlights::change(int index, Colour colour, std::u16string note, double time) {
    // The anchor and text stay, so the book order and the index do not change and no sort is
    // needed.
    THighlight& h = list_.Get(index);
    h.colour = colour;
    h.note = std::move(note);
    h.time = time;
    write();
}

void BookHighlights::remove(int index) {
    // index must lie within the list.
    list_.items().erase(list_.items().begin() + index);
    write();
}

BookHighlights::Found BookHighlights::findInChapter(int spIndex, const PageText& page) {
    Found found;
    std::vector<THighlight>& items = list_.items();
    for (auto it = items.begin(); it != items.end();) {
        if (it->spIndex != spIndex) {
            ++it;
            continue;
        }
        // A copy taken before findAgain, which rewrites the anchor in place, tells whether the
        // highlight moved.
        const THighlight before = *it;
        if (findAgain(page, *it) == Fit::Lost) {
            it = items.erase(it);
            ++found.lost;
            found.changed = true;
            continue;
        }
        found.changed = found.changed || !(*it == before);
        ++it;
    }
    // A moved highlight may now start elsewhere in the chapter, so the list is sorted again to
    // stay in book order.
    if (found.changed) sort();
    return found;
}

std::vector<Mark> BookHighlights::marksOf(int spIndex) const {
    std::vector<Mark> marks;
    for (const THighlight& h : list_)
        if (h.spIndex == spIndex)
            marks.push_back({h.textStart, h.textStart + static_cast<int>(h.text.size()), h.colour});
    return marks;
}

bool BookHighlights::hasChapter(int spIndex) const {
    return std::any_of(list_.begin(), list_.end(), [&](const THighlight& h) { return h.spIndex == spIndex; });
}

std::optional<int> BookHighlights::adjacent(int spIndex, int position, bool forward) const {
    const std::vector<THighlight>& items = list_.items();
    const auto here = std::make_tuple(spIndex, position);
    // Forward takes the first highlight strictly after (spIndex, position), backward the last
    // strictly before. A highlight starting at the caret is skipped both ways: with highlights at
    // 10 and 30 in chapter 2 and the caret at 10, forward gives the one at 30.
    if (forward) {
        for (size_t i = 0; i < items.size(); ++i)
            if (bookOrder(items[i]) > here) return static_cast<int>(i);
        return std::nullopt;
    }
    for (size_t i = items.size(); i-- > 0;)
        if (bookOrder(items[i]) < here) return static_cast<int>(i);
    return std::nullopt;
}

void BookHighlights::sort() {
    // A stable sort keeps highlights with the same chapter and start in the order add gave them.
    std::stable_sort(list_.items().begin(), list_.items().end(),
                     [](const THighlight& a, const THighlight& b) { return bookOrder(a) < bookOrder(b); });
}

void BookHighlights::write() { writeHighlightFile(list_, path_); }

}  // namespace highlights
