/*
 * Checks the highlight store from end to end. It covers the byte layout of the highlight file and
 * how decoding copes with cut or damaged input, BookHighlights keeping highlights in book order
 * and writing the file after adds, changes and removals, and anchoring a selection to the elements
 * and characters of a PageText and finding it again after the chapter changed. It also covers
 * stepping between highlights, colour contrast in each scheme and the one-line row text. The
 * helpers build highlights, little-endian integers and small pages, so that expected bytes and
 * anchors can be written out by hand. Each test that opens a book uses its own TestFolder, so it
 * starts with no file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/textconv.h"
#include "search/highlights.h"
#include "search/notes.h"
#include "testfolder.h"

using namespace highlights;

namespace {

// Builds a byte string from values 0 to 255. Values above 127 wrap into char, so 0xE8 becomes the
// single byte E8.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Encodes v as four little-endian bytes of its two's complement form: i32(300) is 2C 01 00 00 and
// i32(-2) is FE FF FF FF. Casting to unsigned first keeps the shifts well defined for negative
// values.
std::string i32(int v) {
    const auto u = static_cast<unsigned>(v);
    return bytes({static_cast<int>(u & 0xFF), static_cast<int>(u >> 8 & 0xFF), static_cast<int>(u >> 16 & 0xFF),
                  static_cast<int>(u >> 24 & 0xFF)});
}

THighlightList listOf(const std::vector<THighlight>& highlights) {
    THighlightList list;
    for (const THighlight& h : highlights) list.Add(h);
    return list;
}

// The anchor numbers 1 to 5 and the time are fixed, so the byte test can spell out every field.
// Only the chapter, text start, text, colour and note vary.
THighlight highlight(int spIndex, int textStart, std::u16string text, Colour colour = Colour::Giallo,
                     std::u16string note = u"") {
    THighlight h;
    h.spIndex = spIndex;
    h.startElement = 1;
    h.startCharacter = 2;
    h.endElement = 3;
    h.endCharacter = 4;
    h.textStart = textStart;
    h.measuredElement = 5;
    h.colour = colour;
    h.time = 46000.5;
    h.text = std::move(text);
    h.note = std::move(note);
    return h;
}

// A chapter's text as the page gives it: the blocks, with the white space of
// the source between them, each an element; an inline element is written
// inside its block as [text].
PageText pageOf(const std::vector<std::string>& blocks) {
    // Each block is preceded by the three units "\n  ", so the first block's element starts at 3.
    // Its end is only known once the whole block is appended.
    PageText page;
    int measured = 0;
    for (const std::string& block : blocks) {
        page.text += u"\n  ";
        PageText::Element element{static_cast<int>(page.text.size()), 0, measured++};
        const size_t open = block.find('[');
        const size_t close = block.find(']');
        page.elements.push_back(element);
        if (open == std::string::npos) {
            page.text += text::utf8ToUtf16(block);
        } else {
            page.text += text::utf8ToUtf16(block.substr(0, open));
            const int inner = static_cast<int>(page.text.size());
            page.text += text::utf8ToUtf16(block.substr(open + 1, close - open - 1));
            // The inline element is pushed after its block's element and takes the next measured
            // number. As a first block, "Il [gatto nero] dorme." gives the elements {3,23,0} and
            // {6,16,1}.
            page.elements.push_back({inner, static_cast<int>(page.text.size()), measured++});
            page.text += text::utf8ToUtf16(block.substr(close + 1));
        }
        // The block's element is the last one pushed, or the second to last when an inline element
        // followed it.
        page.elements[page.elements.size() - (open == std::string::npos ? 1 : 2)].end =
            static_cast<int>(page.text.size());
    }
    page.text += u"\n";
    return page;
}

// The range of the nth occurrence of text in the page, from 0.
std::pair<int, int> rangeOf(const PageText& page, const std::string& text, int nth = 0) {
    const std::u16string t = text::utf8ToUtf16(text);
    size_t at = page.text.find(t);
    // Searching again from at+1 counts overlapping occurrences as well.
    for (int i = 0; i < nth && at != std::u16string::npos; ++i) at = page.text.find(t, at + 1);
    EXPECT_NE(at, std::u16string::npos) << text;
    return {static_cast<int>(at), static_cast<int>(at + t.size())};
}

// The file header is the four letters EVID, each as a 16-bit little-endian unit.
const std::string kEvid = bytes({'E', 0, 'V', 0, 'I', 0, 'D', 0});

}  // namespace

TEST(Highlights, TheFileIsByteExact) {
    // An empty list is just the header followed by a 16-bit count of zero.
    EXPECT_EQ(encodeHighlights({}), kEvid + bytes({0, 0}));
    const THighlightList one = listOf({highlight(2, 300, u"Ciao\u00E8", Colour::Azzurro, u"n")});
    // One record is laid out in this order: the 16-bit count; the chapter, the four anchor
    // numbers, the text start and the measured element as 32-bit values; Azzurro as a 16-bit 2;
    // eight bytes for the time; the text's length in bytes (5 units, so 10) followed by its UTF-16
    // units; and the note as a 16-bit byte length followed by its units.
    const std::string expected = kEvid + bytes({1, 0}) + i32(2) + i32(1) + i32(2) + i32(3) + i32(4) + i32(300) +
                                 i32(5) + bytes({2, 0}) + bytes({0, 0, 0, 0, 0x10, 0x76, 0xE6, 0x40}) + i32(10) +
                                 bytes({'C', 0, 'i', 0, 'a', 0, 'o', 0, 0xE8, 0}) + bytes({2, 0, 'n', 0});
    EXPECT_EQ(encodeHighlights(one), expected);
    THighlightList back;
    ASSERT_TRUE(decodeHighlights(expected, back));
    EXPECT_EQ(back.items(), one.items());
}

TEST(Highlights, EveryPrefixOfAFileReadsTheWholeHighlightsBeforeItsEnd) {
    // A 3000-unit text and one holding a NUL unit show that lengths come from the length fields,
    // not from a terminator.
    const THighlightList list = listOf({highlight(0, 1, u"prima", Colour::Verde, u"con nota"),
                                        highlight(1, 0, std::u16string(3000, u'x')),
                                        highlight(2, 9, std::u16string(u"terza\0zero", 10), Colour::Rosa)});
    const std::string file = encodeHighlights(list);
    std::vector<size_t> ends;
    // ends[i] is the file size just past record i. Encoding the first i+1 highlights gives the
    // same layout up to there, with only the count's value differing, so its size marks that end.
    for (int i = 1; i <= list.Count(); ++i) {
        THighlightList first;
        for (int k = 0; k < i; ++k) first.Add(list.Get(k));
        ends.push_back(encodeHighlights(first).size());
    }
    for (size_t n = 0; n <= file.size(); ++n) {
        // The list starts non-empty, so the test shows that decoding clears what the list held
        // before.
        THighlightList read = listOf({highlight(7, 7, u"resta?")});
        const Result result = decodeHighlights(file.substr(0, n), read);
        // Short of the header, the file is refused and the list emptied. From the header on, even
        // with the count field cut, reading succeeds with only the records that fit whole.
        if (n < kHeader.size()) {
            EXPECT_EQ(result.kind, ResultKind::NotAHighlightFile) << n;
            EXPECT_TRUE(read.Empty()) << n;
            continue;
        }
        EXPECT_TRUE(result) << n;
        int whole = 0;
        for (const size_t end : ends) whole += end <= n ? 1 : 0;
        ASSERT_EQ(read.Count(), whole) << n;
        for (int k = 0; k < whole; ++k) EXPECT_EQ(read.Get(k), list.Get(k)) << n;
    }
}

TEST(Highlights, ADamagedFileIsRefusedOrReadAsFarAsItHolds) {
    // The wrong letters, the right letters in lowercase, and EVID written in one-byte characters
    // are each refused.
    for (const std::string& bad : {std::string("NOTE"), bytes({'e', 0, 'v', 0, 'i', 0, 'd', 0, 0, 0}),
                                   std::string("EVID\0\0", 6)}) {
        THighlightList list;
        EXPECT_EQ(decodeHighlights(bad, list).kind, ResultKind::NotAHighlightFile);
    }
    // The message quotes only the last component of the path.
    const FailureMessage message = failureMessage({ResultKind::NotAHighlightFile, "/libri/L.epub/highlightfile.bin"});
    EXPECT_EQ(message.text, "\"highlightfile.bin\" non \xC3\xA8 un file di evidenziazioni!");
    EXPECT_EQ(message.form, FailureMessage::Form::WrongFile);

    // A colour no version wrote reads as yellow; a text whose length is odd
    // or beyond the file ends the reading there.
    std::string file = encodeHighlights(listOf({highlight(0, 0, u"a", Colour::Rosa), highlight(1, 0, u"b")}));
    // The header is 8 bytes and the count 2, then come seven 32-bit fields, so the first record's
    // colour starts at byte 38.
    const size_t colourAt = kEvid.size() + 2 + 7 * 4;
    // 9 is not one of the colour values. It reads as Giallo, and the rest of the file still reads.
    file[colourAt] = 9;
    THighlightList list;
    ASSERT_TRUE(decodeHighlights(file, list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0).colour, Colour::Giallo);
    // Past the colour (2 bytes) and the time (8 bytes) lies the first text's length, at byte 48.
    const size_t textLengthAt = colourAt + 2 + 8;
    // An odd byte count, a length reaching beyond the file and a negative length each end the
    // reading at the first record. Even the two items the list held from the decode above are
    // gone.
    for (const int length : {3, 0x7FFFFFFE, -2}) {
        std::string damaged = file;
        damaged.replace(textLengthAt, 4, i32(length));
        ASSERT_TRUE(decodeHighlights(damaged, list)) << length;
        EXPECT_TRUE(list.Empty()) << length;
    }
}

TEST(Highlights, KeptInBookOrderAndWrittenAtOnceInTheBookFolder) {
    TestFolder folder;
    const std::string path = highlightFilePath(folder.str());
    EXPECT_EQ(path, folder.str() + "/highlightfile.bin");
    BookHighlights book;
    ASSERT_TRUE(book.open(path));
    EXPECT_TRUE(book.list().Empty());
    // add returns the new index in book order, sorted by chapter and then by text start, and a
    // highlight at an equal place goes after those already there. Traced: dopo lands at 0, prima
    // (chapter 0) goes before it at 0, the second highlight at (1,50) follows dopo at 2, and
    // (1,10) falls between them at 1.
    EXPECT_EQ(book.add(highlight(1, 50, u"dopo")), 0);
    EXPECT_EQ(book.add(highlight(0, 900, u"prima")), 0);
    EXPECT_EQ(book.add(highlight(1, 50, u"stesso posto, fatta dopo")), 2);
    EXPECT_EQ(book.add(highlight(1, 10, u"in mezzo")), 1);
    // Index 3 is the second (1,50) highlight. Once prima is removed, it sits at index 2.
    book.change(3, Colour::Verde, u"una nota", 47000);
    book.remove(0);
    std::vector<std::u16string> texts;
    for (const THighlight& h : book.list()) texts.push_back(h.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"in mezzo", u"dopo", u"stesso posto, fatta dopo"}));

    // There is no explicit write here: the file already holds what add, change and remove left
    // behind.
    THighlightList onDisk;
    ASSERT_TRUE(readHighlightFile(path, onDisk));
    EXPECT_EQ(onDisk.items(), book.list().items());
    EXPECT_EQ(onDisk.Get(2).colour, Colour::Verde);
    EXPECT_EQ(onDisk.Get(2).note, u"una nota");
    EXPECT_EQ(onDisk.Get(2).time, 47000);

    // A note longer than the file holds is cut; the file still reads whole.
    book.change(0, Colour::Rosa, std::u16string(notes::kMaxTextUnits + 3, u'n'), 1);
    ASSERT_TRUE(readHighlightFile(path, onDisk));
    EXPECT_EQ(onDisk.Get(0).note.size(), notes::kMaxTextUnits);
    EXPECT_EQ(onDisk.Count(), 3);

    // A file that is none is told, and stays until a highlight is written.
    fileio::writeWholeFileAtomic(fileio::toPath(path), "ciao");
    const Result wrong = book.open(path);
    EXPECT_EQ(wrong.kind, ResultKind::NotAHighlightFile);
    EXPECT_EQ(wrong.subject, path);
    EXPECT_TRUE(book.list().Empty());
    // Opening that file left the book empty, so showing a chapter changes nothing and the file
    // keeps its bytes.
    EXPECT_FALSE(book.findInChapter(0, pageOf({"testo"})).changed);
    EXPECT_EQ(fileio::readWholeFile(fileio::toPath(path)), "ciao");
    // The first add overwrites the file with a proper one holding a single highlight.
    book.add(highlight(0, 0, u"nuova"));
    ASSERT_TRUE(readHighlightFile(path, onDisk));
    EXPECT_EQ(onDisk.Count(), 1);
}

TEST(Highlights, ASelectionIsAnchoredToItsElementsAndCharacters) {
    // The elements are 0 for the first block, 1 for the second block, 2 for the inline "gatto
    // nero" and 3 for the third block, with measured numbers 0 to 3 in that order.
    const PageText page = pageOf({"Primo paragrafo.", "Il [gatto nero] dorme.", "Terzo paragrafo."});
    struct Case {
        const char* text;  // selected, its first occurrence
        int startElement, startCharacter, endElement, endCharacter, measured;
    };
    // Each end lies in the innermost element holding it, with characters counted from that
    // element's start, and the measured number is the start element's. "nero dorme" ends at 19 in
    // element 1, because "Il gatto nero dorme" is 19 units long. "gatto" starts at 0 in element 2,
    // not at 3 in element 1.
    const Case cases[] = {
        {"paragrafo", 0, 6, 0, 15, 0},
        {"gatto", 2, 0, 2, 5, 2},
        {"nero] dorme", 2, 6, 1, 19, 2},
        {"Il gatto", 1, 0, 2, 5, 1},
        {"dorme.\n  Terzo", 1, 14, 3, 5, 1},
        {"Primo paragrafo.\n  Il gatto nero dorme.\n  Terzo paragrafo.", 0, 0, 3, 16, 0},
    };
    for (const Case& c : cases) {
        std::string wanted = c.text;
        // The brackets only mark where the inline element lies; the page text does not contain
        // them.
        wanted.erase(std::remove(wanted.begin(), wanted.end(), ']'), wanted.end());
        const auto [start, end] = rangeOf(page, wanted);
        const std::optional<THighlight> h = highlightOf(page, 4, start, end);
        ASSERT_TRUE(h) << c.text;
        EXPECT_EQ(h->spIndex, 4);
        EXPECT_EQ(h->text, text::utf8ToUtf16(wanted));
        EXPECT_EQ(h->textStart, start);
        EXPECT_EQ(std::vector<int>({h->startElement, h->startCharacter, h->endElement, h->endCharacter,
                                    h->measuredElement}),
                  std::vector<int>({c.startElement, c.startCharacter, c.endElement, c.endCharacter, c.measured}))
            << c.text;
    }
    // Nothing to highlight: an empty range, one outside the text, white space.
    const auto [blankStart, blankEnd] = rangeOf(page, "\n  ");
    // These are an empty range, a reversed range, a negative start, an end past the text, and a
    // range of white space only.
    const std::pair<int, int> refused[] = {{3, 3}, {5, 2}, {-1, 4}, {0, static_cast<int>(page.text.size()) + 1},
                                           {blankStart, blankEnd}};
    for (const auto& [start, end] : refused) EXPECT_FALSE(highlightOf(page, 0, start, end)) << start << "-" << end;
    // The white space at the ends of a selection is left out.
    const auto [twoStart, twoEnd] = rangeOf(page, "paragrafo.\n  Il");
    // twoStart+10 is the newline after "paragrafo.", and twoEnd+1 takes in the space after "Il".
    // Trimming leaves "Il", which lies in element 1.
    const std::optional<THighlight> trimmed = highlightOf(page, 0, twoStart + 10, twoEnd + 1);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->text, u"Il");
    EXPECT_EQ(trimmed->startElement, 1);
    // Text of the body itself, outside every element.
    PageText loose;
    // This page has no elements. The anchor uses -1 for every element number and counts characters
    // from the start of the text.
    loose.text = u"Testo libero";
    const std::optional<THighlight> fromBody = highlightOf(loose, 0, 6, 12);
    ASSERT_TRUE(fromBody);
    EXPECT_EQ(std::vector<int>({fromBody->startElement, fromBody->startCharacter, fromBody->endElement,
                                fromBody->endCharacter, fromBody->measuredElement}),
              std::vector<int>({-1, 6, -1, 12, -1}));
    THighlight elsewhere = *trimmed;
    // Its words are not in this page, so the highlight is lost.
    EXPECT_EQ(findAgain(loose, elsewhere), Fit::Lost);
}

TEST(Highlights, FoundAgainAfterANewLayoutAndAfterTheChapterChanged) {
    // The elements are 0 for Primo, 1 for the Il block, 2 for the inline "gatto nero" and 3 for
    // "Il gatto bianco veglia.".
    const PageText before = pageOf({"Primo paragrafo.", "Il [gatto nero] dorme.", "Il gatto bianco veglia."});
    struct Case {
        const char* what;
        std::vector<std::string> after;  // the chapter as it is now
        const char* highlighted;
        Fit fit;
        int startElement;    // where it is now
        int occurrence = 0;  // of the words, the one highlighted, then and now
    };
    // Same means the element anchor still names the words, although the text start can move and
    // gets updated. Moved means the words were found in another element and the anchor was
    // rewritten. Words added inside an earlier paragraph leave the element numbers alone, while a
    // new paragraph before shifts "gatto nero" from element 2 to element 3. A paragraph inserted
    // between two highlighted ones breaks the text, so that highlight is lost.
    const Case cases[] = {
        {"a new layout: the same text", {"Primo paragrafo.", "Il [gatto nero] dorme.", "Il gatto bianco veglia."},
         "gatto nero", Fit::Same, 2},
        {"words added to a paragraph before", {"Primo lungo paragrafo.", "Il [gatto nero] dorme.", "Altro."},
         "gatto nero", Fit::Same, 2},
        {"a paragraph added before", {"Nuovo.", "Primo paragrafo.", "Il [gatto nero] dorme."}, "gatto nero",
         Fit::Moved, 3},
        {"the highlighted words changed", {"Primo paragrafo.", "Il [gatto grigio] dorme."}, "gatto nero", Fit::Lost,
         0},
        {"the paragraph removed", {"Primo paragrafo."}, "dorme", Fit::Lost, 0},
        {"across two paragraphs, kept", {"Primo paragrafo.", "Il [gatto nero] dorme.", "Il gatto bianco veglia."},
         "dorme.\n  Il gatto", Fit::Same, 1},
        {"across two paragraphs, split by a new one", {"Primo paragrafo.", "Il [gatto nero] dorme.", "Nuovo.",
                                                       "Il gatto bianco veglia."},
         "dorme.\n  Il gatto", Fit::Lost, 0},
        // Found where it stands nearest to where it was: the second "Il
        // gatto", not the first.
        {"words that occur twice", {"Primo paragrafo.", "Il gatto nero dorme.", "Il gatto bianco veglia."}, "Il gatto",
         Fit::Moved, 2, 1},
    };
    for (const Case& c : cases) {
        const auto [start, end] = rangeOf(before, c.highlighted, c.occurrence);
        THighlight h = *highlightOf(before, 0, start, end);
        const PageText now = pageOf(c.after);
        // findAgain rewrites h in place whenever it finds the words.
        EXPECT_EQ(findAgain(now, h), c.fit) << c.what;
        if (c.fit == Fit::Lost) continue;
        EXPECT_EQ(h.startElement, c.startElement) << c.what;
        // The anchor names the same words in the chapter as it is now.
        EXPECT_EQ(h.textStart, rangeOf(now, c.highlighted, c.occurrence).first) << c.what;
        // Anchoring the new range afresh must give the same anchor, and a second findAgain then
        // reports Same.
        const std::optional<THighlight> again = highlightOf(now, 0, h.textStart, h.textStart + int(h.text.size()));
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(again->startElement, h.startElement) << c.what;
        EXPECT_EQ(again->startCharacter, h.startCharacter) << c.what;
        EXPECT_EQ(again->endElement, h.endElement) << c.what;
        EXPECT_EQ(again->endCharacter, h.endCharacter) << c.what;
        EXPECT_EQ(now.text.substr(static_cast<size_t>(h.textStart), h.text.size()), h.text) << c.what;
        EXPECT_EQ(findAgain(now, h), Fit::Same) << c.what;
    }
    // An anchor a damaged file holds finds its words, or is lost.
    THighlight damaged = highlight(0, -5, u"gatto bianco");
    damaged.startElement = 999;
    damaged.startCharacter = -3;
    EXPECT_EQ(findAgain(before, damaged), Fit::Moved);
    // An empty text cannot be found, so the highlight is lost.
    THighlight empty = highlight(0, 0, u"");
    EXPECT_EQ(findAgain(before, empty), Fit::Lost);
}

TEST(Highlights, AChapterShownDropsWhatItNoLongerHoldsAndTellsHowMany) {
    TestFolder folder;
    BookHighlights book;
    ASSERT_TRUE(book.open(highlightFilePath(folder.str())));
    const PageText first = pageOf({"Uno due tre.", "Quattro cinque sei.", "Sette otto nove."});
    for (const char* words : {"due", "cinque", "otto", "nove"}) {
        const auto [start, end] = rangeOf(first, words);
        book.add(*highlightOf(first, 3, start, end));
    }
    // Range 0..5 is "\n  Un", trimmed to "Un". This highlight is in chapter 1, so showing chapter
    // 3 does not touch it.
    book.add(*highlightOf(first, 1, 0, 5));
    const BookHighlights::Found same = book.findInChapter(3, first);
    EXPECT_EQ(same.lost, 0);
    EXPECT_FALSE(same.changed);

    const PageText now = pageOf({"Zero.", "Uno due tre.", "Quattro sei.", "Sette nove."});
    // On the new page "cinque" and "otto" are gone, so two are lost, while "due" and "nove" each
    // moved down one element.
    const BookHighlights::Found found = book.findInChapter(3, now);
    EXPECT_EQ(found.lost, 2);
    EXPECT_TRUE(found.changed);
    // After findInChapter dropped the lost highlights from the list, write() makes the file match
    // the list.
    book.write();
    const std::vector<Mark> marks = book.marksOf(3);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(now.text.substr(static_cast<size_t>(marks[0].start), static_cast<size_t>(marks[0].end - marks[0].start)),
              u"due");
    EXPECT_EQ(now.text.substr(static_cast<size_t>(marks[1].start), static_cast<size_t>(marks[1].end - marks[1].start)),
              u"nove");
    // Five were added and two dropped.
    EXPECT_EQ(book.list().Count(), 3);
    THighlightList onDisk;
    ASSERT_TRUE(readHighlightFile(book.path(), onDisk));
    EXPECT_EQ(onDisk.items(), book.list().items());
    // Told once: the next showing finds them all where they are.
    EXPECT_FALSE(book.findInChapter(3, now).changed);
    // hasChapter is true for chapter 1, which holds the "Un" highlight, and false for chapter 2,
    // which holds none.
    EXPECT_TRUE(book.hasChapter(1));
    EXPECT_FALSE(book.hasChapter(2));

    // The text takes the singular form for one highlight and the plural for more.
    EXPECT_EQ(lostHighlightsText(1), "1 evidenziazione non si trova pi\xC3\xB9 nel testo.");
    EXPECT_EQ(lostHighlightsText(2), "2 evidenziazioni non si trovano pi\xC3\xB9 nel testo.");
}

TEST(Highlights, NextAndPreviousFromAPlaceInBookOrder) {
    TestFolder folder;
    BookHighlights book;
    ASSERT_TRUE(book.open(highlightFilePath(folder.str())));
    // Chapter 1 at 10 and 40, chapter 3 at 5.
    book.add(highlight(1, 40, u"b"));
    book.add(highlight(3, 5, u"c"));
    book.add(highlight(1, 10, u"a"));
    struct Case {
        int spIndex, position;
        bool forward;
        std::optional<int> found;
    };
    // Book order is a(1,10) at 0, b(1,40) at 1 and c(3,5) at 2. Forward gives the first highlight
    // strictly after (chapter, position) and backward the last one strictly before it. From
    // (1,10), forward gives 1 and backward none; from (3,5), forward gives none.
    const Case cases[] = {
        {0, 0, true, 0},   {1, -1, true, 0},   {1, 10, true, 1},  {1, 11, true, 1},           {1, 40, true, 2},
        {2, 0, true, 2},   {3, 5, true, {}},   {4, 0, true, {}},  {1, 10, false, {}},         {1, 11, false, 0},
        {1, 40, false, 0}, {1, 41, false, 1},  {3, 0, false, 1},  {3, 6, false, 2},           {9, 0, false, 2},
        {0, 99, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(book.adjacent(c.spIndex, c.position, c.forward), c.found)
            << c.spIndex << ":" << c.position << (c.forward ? " avanti" : " indietro");
}

TEST(Highlights, EveryColourIsReadableInEveryScheme) {
    // Relative luminance and contrast as the accessibility guidelines define them.
    const auto luminance = [](std::uint32_t rgb) {
        double l = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
            l += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    const auto contrast = [&](std::uint32_t a, std::uint32_t b) {
        const double x = luminance(a), y = luminance(b);
        // The ratio runs from 1 to 21 (white on black is 1.05/0.05). The test requires at least
        // 4.5.
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    for (const ColourScheme scheme : {ColourScheme::White, ColourScheme::Black, ColourScheme::Sepia}) {
        const SchemeColours page = schemeColours(scheme);
        std::vector<std::uint32_t> seen;
        // Each background must differ from the page's background and from every colour before it
        // in the same scheme.
        for (const Colour colour : kColours) {
            const Look look = colourLook(colour, scheme);
            EXPECT_GE(contrast(look.text, look.background), 4.5) << colourName(colour) << " " << schemeNumber(scheme);
            // Told from the page and from the other colours.
            EXPECT_NE(look.background, page.background);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), look.background), 0);
            seen.push_back(look.background);
            // The style rules must hold a selector for every colour, keyed by the colour's numeric
            // value.
            EXPECT_NE(highlightStyleRules(scheme).find("mark[data-ravelund-highlight=\"" +
                                                       std::to_string(static_cast<int>(colour)) + "\"]"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(std::vector<std::string_view>({colourName(Colour::Giallo), colourName(Colour::Verde),
                                             colourName(Colour::Azzurro), colourName(Colour::Rosa)}),
              std::vector<std::string_view>({"Giallo", "Verde", "Azzurro", "Rosa"}));
}

TEST(Highlights, RowsShowTextsOnOneLineCutAtAWord) {
    // At most 10 characters before the cut.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"uno due", u"uno due"},
        {u"uno due tre", u"uno due\u2026"},
        {u"uno duetre x", u"uno duetre\u2026"},
        {u"unadueetrequattro cinque", u"unadueetre\u2026"},
        {u"  uno\t due\r\n\ntre quattro \u00A0", u"uno due\u2026"},
        {u"\r\nuna\r\nnota\r\n", u"una nota"},
    };
    for (const auto& [text, row] : cases) EXPECT_EQ(rowText(text, 10), row) << text::utf16ToUtf8(text);
}
