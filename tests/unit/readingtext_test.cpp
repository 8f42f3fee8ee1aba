/*
 * Tests how the pieces of a page become the sentences the voice speaks. sentencesOf groups pieces
 * by block number, splits them into sentences, and gives each one a pause and start and end points
 * as piece and offset. sentenceAt finds the sentence at a point, and escapeForSsml and ssmlMessage
 * build the voice's markup. pageTextFromJson reads the page's JSON answer into pieces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/textconv.h"
#include "speech/readingtext.h"

using namespace speech;
using Kind = PagePiece::Kind;

namespace {

// Pieces with the same block number belong to one heading, paragraph, item or cell; the text is
// stored as UTF-16.
PagePiece textPiece(int block, const char* utf8, BlockKind kind = BlockKind::Paragraph) {
    PagePiece p;
    p.block = block;
    p.blockKind = kind;
    p.text = text::utf8ToUtf16(utf8);
    return p;
}

// The alternative goes in text; described false marks an image with no alternative at all, unlike
// one whose alternative is empty.
PagePiece image(int block, const char* alternative, bool described = true) {
    PagePiece p = textPiece(block, alternative);
    p.kind = Kind::Image;
    p.described = described;
    return p;
}

// The formula test shows the order these texts are tried in: label, then alttext, then the
// formula's own text.
PagePiece formula(int block, const char* label, const char* alttext, const char* own) {
    PagePiece p = textPiece(block, own);
    p.kind = Kind::Formula;
    p.label = text::utf8ToUtf16(label);
    p.alttext = text::utf8ToUtf16(alttext);
    return p;
}

PagePiece pageNumber(int block, const char* number) {
    PagePiece p = textPiece(block, number);
    p.kind = Kind::PageNumber;
    return p;
}

PagePiece inNote(PagePiece p) {
    p.inNote = true;
    return p;
}

std::vector<std::string> spoken(const std::vector<PagePiece>& pieces, ReadingOptions options = {}) {
    std::vector<std::string> out;
    for (const Sentence& s : sentencesOf(pieces, options)) out.push_back(s.text);
    return out;
}

}  // namespace

TEST(ReadingText, EveryHeadingParagraphItemAndCellIsAGroupOfItsOwnWithAPauseAfterIt) {
    const std::vector<PagePiece> pieces = {
        textPiece(0, "Capitolo primo", BlockKind::Heading),
        textPiece(1, "Era sera. Pioveva"),
        textPiece(2, "Pane", BlockKind::Item),
        textPiece(3, "Latte", BlockKind::Item),
        textPiece(4, "Nome", BlockKind::Cell),
        textPiece(5, "Età", BlockKind::Cell),
    };
    const std::vector<Sentence> sentences = sentencesOf(pieces, {});
    struct Expected {
        std::string text;
        int pauseAfter;
    };
    // Pauses are in milliseconds: 600 after a heading, 400 after a paragraph's last sentence and 0
    // inside it, 300 after an item, 250 after a cell.
    const std::vector<Expected> expected = {{"Capitolo primo", 600}, {"Era sera.", 0}, {"Pioveva", 400},
                                            {"Pane", 300},           {"Latte", 300},    {"Nome", 250},
                                            {"Età", 250}};
    ASSERT_EQ(sentences.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sentences[i].text, expected[i].text) << i;
        EXPECT_EQ(sentences[i].pauseAfter, expected[i].pauseAfter) << expected[i].text;
    }
}

TEST(ReadingText, ASentenceRunsAcrossInlineElementsAndKnowsWhereItLies) {
    // "Il <b>Sig.</b> Rossi arriva. Poi<br/>parte."
    const std::vector<PagePiece> pieces = {textPiece(0, "Il "), textPiece(0, "Sig."), textPiece(0, " Rossi arriva. Poi"),
                                           [] { PagePiece p = textPiece(0, "\n"); p.kind = Kind::LineBreak; return p; }(),
                                           textPiece(0, "parte.")};
    // The LineBreak piece is read as a space, joining "Poi" and "parte."; the period of "Sig."
    // does not end the sentence.
    const std::vector<Sentence> sentences = sentencesOf(pieces, {});
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0].text, "Il Sig. Rossi arriva.");
    EXPECT_EQ(sentences[0].start, (PiecePoint{0, 0}));
    // An end is one past the last character: " Rossi arriva." is 14 units long, so the first
    // sentence ends at offset 14 of piece 2 and the next starts at 15, after the space.
    EXPECT_EQ(sentences[0].end, (PiecePoint{2, 14}));
    EXPECT_EQ(sentences[1].text, "Poi parte.");
    EXPECT_EQ(sentences[1].start, (PiecePoint{2, 15}));
    EXPECT_EQ(sentences[1].end, (PiecePoint{4, 6}));
}

TEST(ReadingText, ImagesAreReadByTheirTextAlternative) {
    struct Case {
        std::vector<PagePiece> pieces;
        std::vector<std::string> expected;
    } cases[] = {
        {{image(0, "Mappa d'Italia")}, {"Immagine: Mappa d'Italia"}},
        {{image(0, "", false)}, {"Immagine senza descrizione"}},
        // An empty alternative: a picture that only decorates.
        {{textPiece(0, "Prima."), image(1, ""), textPiece(2, "Dopo.")}, {"Prima.", "Dopo."}},
        // Inside a paragraph it is a sentence of its own.
        {{textPiece(0, "Vedi la figura "), image(0, "Il porto"), textPiece(0, " qui sotto.")},
         {"Vedi la figura", "Immagine: Il porto", "qui sotto."}},
    };
    // An image whose alternative is empty is dropped, while an image inside a paragraph splits it
    // into three sentences with the spaces around it trimmed.
    for (const Case& c : cases) EXPECT_EQ(spoken(c.pieces), c.expected);

    const std::vector<Sentence> alone = sentencesOf({textPiece(0, "Testo."), image(1, "Il porto")}, {});
    ASSERT_EQ(alone.size(), 2u);
    // An image spans offsets 0 to 1 of its piece, whatever its text, and as a block's last
    // sentence it takes the paragraph pause of 400.
    EXPECT_EQ(alone[1].start, (PiecePoint{1, 0}));
    EXPECT_EQ(alone[1].end, (PiecePoint{1, 1}));
    EXPECT_EQ(alone[1].pauseAfter, 400);
}

TEST(ReadingText, AFormulaIsSpokenByTheBooksWordsElseItsAlttextElseItsText) {
    struct Case {
        PagePiece formula;
        std::string expected;
    } cases[] = {
        {formula(0, "x al quadrato", "x^2", "x2"), "L'area vale x al quadrato metri."},
        {formula(0, "", "pi r^2", "\u03C0r2"), "L'area vale pi r^2 metri."},
        {formula(0, " ", "", "\u03C0r2"), "L'area vale \u03C0r2 metri."},
    };
    // A label of only a space counts as empty, so the third case passes over the empty alttext to
    // the formula's own text; offset 7 is the length of " metri.".
    for (const Case& c : cases) {
        const std::vector<PagePiece> pieces = {textPiece(0, "L'area vale "), c.formula, textPiece(0, " metri.")};
        const std::vector<Sentence> sentences = sentencesOf(pieces, {});
        ASSERT_EQ(sentences.size(), 1u);
        EXPECT_EQ(sentences[0].text, c.expected);
        EXPECT_EQ(sentences[0].end, (PiecePoint{2, 7}));
    }
    // A formula alone: its points are before and after it.
    const std::vector<Sentence> alone = sentencesOf({formula(0, "", "E = m c^2", "E=mc2")}, {});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].start, (PiecePoint{0, 0}));
    EXPECT_EQ(alone[0].end, (PiecePoint{0, 1}));
}

TEST(ReadingText, PageNumbersAndNotesAreReadOnlyWhenTheSettingsSaySo) {
    const std::vector<PagePiece> pieces = {
        textPiece(0, "La guerra "), pageNumber(0, "12"), textPiece(0, "finì presto."),
        pageNumber(1, "13"),
        textPiece(2, "Lo disse lui."), inNote(textPiece(2, "1")),
        inNote(textPiece(3, "1. Vedi la lettera.")),
        textPiece(4, "Fine."),
    };
    struct Case {
        ReadingOptions options;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"La guerra finì presto.", "Lo disse lui.", "Fine."}},
        {{true, false}, {"La guerra", "Pagina 12", "finì presto.", "Pagina 13", "Lo disse lui.", "Fine."}},
        {{false, true}, {"La guerra finì presto.", "Lo disse lui.1", "1. Vedi la lettera.", "Fine."}},
    };
    // The options are pageNumbers then notes. A page number inside a paragraph splits its sentence
    // and is read as "Pagina" and its number. A note marker joins the sentence before it with no
    // space, and a note block is a sentence of its own.
    for (const Case& c : cases)
        EXPECT_EQ(spoken(pieces, c.options), c.expected) << c.options.pageNumbers << c.options.notes;
}

TEST(ReadingText, LinesWithoutWordsAreNotRead) {
    // Blocks holding only asterisks and spaces, or only a dash, produce no sentence.
    EXPECT_EQ(spoken({textPiece(0, "Fine della scena."), textPiece(1, "* * *"), textPiece(2, "\u2014"), textPiece(3, "Altra scena.")}),
              (std::vector<std::string>{"Fine della scena.", "Altra scena."}));
}

TEST(ReadingText, TheReadersSentenceIsTheFirstThatDoesNotEndBeforeIt) {
    const std::vector<PagePiece> pieces = {textPiece(0, "Uno. Due."), inNote(textPiece(1, "Nota.")), textPiece(2, "Tre.")};
    const std::vector<Sentence> sentences = sentencesOf(pieces, {});
    ASSERT_EQ(sentences.size(), 3u);
    struct Case {
        PiecePoint at;
        size_t expected;
    } cases[] = {
        {{0, 0}, 0}, {{0, 3}, 0}, {{0, 4}, 0}, {{0, 5}, 1}, {{0, 9}, 1},
        {{1, 2}, 2},  // in a note left out: the sentence after it
        {{2, 4}, 2}, {{3, 0}, 3},
    };
    // Point {0,4} is where "Uno." ends, which is not before it, so it gives 0, and {0,5} gives 1.
    // A point in the left-out note gives the sentence after it, and a point past the last sentence
    // gives 3, the count of sentences.
    for (const Case& c : cases) EXPECT_EQ(sentenceAt(sentences, c.at), c.expected) << c.at.piece << "," << c.at.offset;
}

TEST(ReadingText, TheVoicesMessagesAreEscapedSsml) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"\"Sì\" disse l'oste", "&quot;Sì&quot; disse l&apos;oste"},
        {"<mark name=\"x\"/>", "&lt;mark name=&quot;x&quot;/&gt;"},
        {"riga\tuno\x01\x1F due", "riga\tuno due"},
        {"fine\xEF\xBF\xBE\xEF\xBF\xBF.", "fine."},
        {"gi\xC3\xA0 \xE2\x80\xA6", "gi\xC3\xA0 \xE2\x80\xA6"},
    };
    // The five markup characters become entities and control characters other than tab are
    // dropped, while UTF-8 letters and punctuation pass unchanged.
    for (const Case& c : cases) EXPECT_EQ(escapeForSsml(c.text), c.escaped) << c.text;
    EXPECT_EQ(ssmlMessage("Tom & Jerry", "7", 400), "<speak><mark name=\"7\"/>Tom &amp; Jerry<break time=\"400ms\"/></speak>");
    // A break after the text appears only when the pause is above zero.
    EXPECT_EQ(ssmlMessage("Fine.", "end", 0), "<speak><mark name=\"end\"/>Fine.</speak>");
}

TEST(ReadingText, ThePagesAnswerIsReadIntoPiecesOrRefused) {
    // Each piece is an array of kind code, block number, block tag, inNote and text, followed for
    // a formula by alttext and its own text. Here t, b, i, m and n give Text, LineBreak, Image,
    // Formula and PageNumber, and h, p, li and td give Heading, Paragraph, Item and Cell.
    const char* answer = R"({"pieces": [["t", 0, "h", false, "Titolo"], ["b", 1, "p", false, "\n"],
        ["i", 1, "p", false, null], ["m", 1, "li", true, "", "x^2", "x2"], ["n", 2, "td", false, "xii"]],
        "reader": [1, 0], "place": null})";
    const std::optional<json::Value> parsed = json::parse(answer);
    ASSERT_TRUE(parsed);
    const std::optional<PageText> page = pageTextFromJson(*parsed);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->pieces.size(), 5u);
    EXPECT_EQ(page->pieces[0].kind, Kind::Text);
    EXPECT_EQ(page->pieces[0].blockKind, BlockKind::Heading);
    EXPECT_EQ(page->pieces[0].text, u"Titolo");
    EXPECT_EQ(page->pieces[1].kind, Kind::LineBreak);
    EXPECT_EQ(page->pieces[2].kind, Kind::Image);
    // A null text makes the image not described.
    EXPECT_FALSE(page->pieces[2].described);
    EXPECT_EQ(page->pieces[3].kind, Kind::Formula);
    EXPECT_EQ(page->pieces[3].blockKind, BlockKind::Item);
    EXPECT_TRUE(page->pieces[3].inNote);
    EXPECT_EQ(page->pieces[3].alttext, u"x^2");
    EXPECT_EQ(page->pieces[3].text, u"x2");
    EXPECT_EQ(page->pieces[4].kind, Kind::PageNumber);
    EXPECT_EQ(page->pieces[4].blockKind, BlockKind::Cell);
    EXPECT_EQ(page->reader, (PiecePoint{1, 0}));
    // A null place leaves place empty.
    EXPECT_FALSE(page->place);

    // A non-object, an object without pieces, pieces that are not an array, and a piece with only
    // two fields are all refused.
    for (const char* refused : {"null", "{}", R"({"pieces": 3})", R"({"pieces": [["t", 0]]})"}) {
        const std::optional<json::Value> value = json::parse(refused);
        ASSERT_TRUE(value) << refused;
        EXPECT_FALSE(pageTextFromJson(*value)) << refused;
    }
}
