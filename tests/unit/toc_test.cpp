/*
 * Tests how an NCX table of contents is read into a TMyIndexList. Helpers build NCX text from
 * nested navPoints. read() runs readTableOfContentsFromBuffer with a two-document spine, and
 * describe() flattens each entry into one string for comparison. unsorted() wires the TNcxReader
 * tag handlers straight to a scanner, so the order in which entries are appended can be seen apart
 * from the sort that readTableOfContentsFromBuffer applies. Other tests cover readPlayOrder,
 * indexViewParents, reuse of one scanner across books, and the results and messages of failed
 * reads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "epub/package.h"
#include "epub/toc.h"
#include "platform/errortext.h"
#include "testfolder.h"

using namespace epub;

namespace {

// Builds one navPoint whose id and label both come from `label`. An empty `order` leaves out the
// playOrder attribute and an empty `src` leaves out the content element. `nested` goes after the
// content, so child navPoints follow the parent's own label and link.
std::string navPoint(const std::string& label, const std::string& order, const std::string& src,
                     const std::string& nested = "") {
    std::string s = "<navPoint id=\"n" + label + "\"";
    if (!order.empty()) s += " playOrder=\"" + order + "\"";
    s += "><navLabel><text>" + label + "</text></navLabel>";
    if (!src.empty()) s += "<content src=\"" + src + "\"/>";
    return s + nested + "</navPoint>";
}

// Wraps a navMap in a full NCX with an XML declaration, a head, a title, an author and a pageList.
// Their text and the pageTarget's content link lie outside every navPoint, so they must never turn
// into entries.
std::string ncx(const std::string& navMap) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
           "<head><meta name=\"dtb:depth\" content=\"3\"/></head>"
           "<docTitle><text>Titolo del libro</text></docTitle><docAuthor><text>Autore</text></docAuthor>"
           "<navMap>" + navMap + "</navMap>"
           "<pageList><pageTarget type=\"normal\" value=\"1\"><navLabel><text>1</text></navLabel>"
           "<content src=\"Text/ch1.xhtml#p1\"/></pageTarget></pageList></ncx>";
}

// Each string becomes one spine item in the given order, so its position in `docs` is the spine
// index expected for links to it.
TMySpineList spineOf(const std::vector<std::string>& docs) {
    TMySpineList spine;
    for (const std::string& d : docs) spine.Add(TMySpine{d});
    return spine;
}

// "label level order spineIndex" per entry.
std::vector<std::string> describe(const TMyIndexList& list) {
    // Fields are joined by single spaces and the link comes last, so an entry with an empty label
    // gives a line that starts with a space, as in the CDATA case below.
    std::vector<std::string> out;
    for (const TMyIndex& e : list)
        out.push_back(e.Value + " " + std::to_string(e.Level) + " " + std::to_string(e.Order) + " " +
                      std::to_string(e.spineIndex) + " " + e.Link);
    return out;
}

struct Read {
    Result result;
    TMyIndexList list;
};

// The default spine puts Text/ch1.xhtml at index 0 and Text/ch2.xhtml at index 1; the expected
// spine indexes below rely on this.
Read read(const std::string& doc, const TMySpineList& spine = spineOf({"Text/ch1.xhtml", "Text/ch2.xhtml"})) {
    Read r;
    // A fresh scanner for each call, so no encoding carries over from an earlier read.
    TXmlScanner scanner;
    r.result = readTableOfContentsFromBuffer(scanner, doc, spine, r.list);
    return r;
}

// The handlers alone, without the sort that follows them.
TMyIndexList unsorted(const std::string& doc) {
    TMyIndexList list;
    TXmlScanner scanner;
    // The reader only appends to `list`, and each lambda forwards one scanner event unchanged, so
    // the list shows the handlers' own append order with no sort applied.
    TNcxReader reader(list);
    scanner.OnStartTag = [&](TXmlScanner& s, const std::string& n, const TAttrList& a) { reader.XmlScanner1StartTag(s, n, a); };
    scanner.OnEmptyTag = [&](TXmlScanner& s, const std::string& n, const TAttrList& a) { reader.XmlScanner1EmptyTag(s, n, a); };
    scanner.OnEndTag = [&](TXmlScanner& s, const std::string& n) { reader.XmlScanner1EndTag(s, n); };
    scanner.OnContent = [&](TXmlScanner& s, const std::string& c) { reader.XmlScanner1Content(s, c); };
    scanner.LoadFromBuffer(doc);
    scanner.Execute();
    return list;
}

std::vector<std::string> labels(const TMyIndexList& list) {
    std::vector<std::string> out;
    for (const TMyIndex& e : list) out.push_back(e.Value);
    return out;
}

// Tree used by the first test: A (1) holds A1 (2) and A2 (3), A2 holds A2a (4), and B (5) follows
// at the top level, so the play orders match document order.
const std::string kNested = ncx(
    navPoint("A", "1", "Text/ch1.xhtml",
             navPoint("A1", "2", "Text/ch1.xhtml#a1") +
                 navPoint("A2", "3", "Text/ch1.xhtml#a2", navPoint("A2a", "4", "Text/ch1.xhtml#a2a"))) +
    navPoint("B", "5", "Text/ch2.xhtml"));

}  // namespace

TEST(TableOfContents, NestedEntriesSortedByPlayOrder) {
    // The handlers append an entry when its navPoint closes, so children come before their
    // parents: A1, then A2a before A2, then A, then B.
    EXPECT_EQ(labels(unsorted(kNested)), (std::vector<std::string>{"A1", "A2a", "A2", "A", "B"}));
    const Read r = read(kNested);
    EXPECT_TRUE(r.result) << r.result.description();
    // After the sort by play order the entries are back in document order. Every link to ch1 maps
    // to spine index 0 with its fragment ignored, and the link to ch2 maps to 1.
    EXPECT_EQ(describe(r.list), (std::vector<std::string>{
                                    "A 1 1 0 Text/ch1.xhtml", "A1 2 2 0 Text/ch1.xhtml#a1", "A2 2 3 0 Text/ch1.xhtml#a2",
                                    "A2a 3 4 0 Text/ch1.xhtml#a2a", "B 1 5 1 Text/ch2.xhtml"}));
    // Level-1 entries get kParentRoot; A1 and A2 take A at index 0, and A2a takes A2 at index 2.
    EXPECT_EQ(indexViewParents(r.list), (std::vector<int>{kParentRoot, 0, 0, 2, kParentRoot}));
}

// Each case reads one navMap with the default spine. In the fourth-level case neither L4 nor L5
// makes an entry, yet the navLabel after L4 still sets L3's label while L3 keeps its own link.
// Links are matched to spine paths with case and without percent-decoding, so text/CH1.xhtml and
// Text/ch%201.xhtml get -1; a fragment is cut before matching. A navPoint without a content src
// makes no entry, but its children keep their depth.
TEST(TableOfContents, EntriesFromNavPoints) {
    // The last navLabel text and the last content src win. CDATA adds nothing to a label, and a
    // content element written with start and end tags gives no link. References are resolved, and
    // label whitespace is trimmed and collapsed. Equal play orders come out in document order with
    // the parent first, even though the handlers append the child first. A navPoint without
    // playOrder takes the order of the entry before it in the document: A1 takes A's 1, and C
    // takes B's 2.
    struct {
        // Stray or doubled end tags neither shift later levels nor repeat an entry. An
        // empty-element navPoint opens no level, so A after it stays at level 1.
        std::string name, navMap;
        std::vector<std::string> expected;
    } cases[] = {
        {"fourth level makes no entry, nor anything inside it",
         navPoint("L1", "1", "Text/ch1.xhtml",
                  navPoint("L2", "2", "Text/ch1.xhtml#2",
                           navPoint("L3", "3", "Text/ch1.xhtml#3",
                                    navPoint("L4", "4", "Text/ch1.xhtml#4", navPoint("L5", "5", "Text/ch1.xhtml#5")) +
                                        "<navLabel><text>after L4</text></navLabel>"))) +
             navPoint("N", "6", "Text/ch2.xhtml"),
         {"L1 1 1 0 Text/ch1.xhtml", "L2 2 2 0 Text/ch1.xhtml#2", "after L4 3 3 0 Text/ch1.xhtml#3",
          "N 1 6 1 Text/ch2.xhtml"}},
        {"fragment cut for the spine index", navPoint("S", "1", "Text/ch1.xhtml#s2"), {"S 1 1 0 Text/ch1.xhtml#s2"}},
        {"spine paths compared with case", navPoint("C", "1", "text/CH1.xhtml"), {"C 1 1 -1 text/CH1.xhtml"}},
        {"link to no spine document", navPoint("X", "1", "Text/notes.xhtml"), {"X 1 1 -1 Text/notes.xhtml"}},
        {"prefixed navPoint",
         "<ncx:navPoint playOrder=\"7\"><ncx:navLabel><ncx:text>P</ncx:text></ncx:navLabel>"
         "<ncx:content src=\"Text/ch2.xhtml\"/></ncx:navPoint>",
         {"P 1 7 1 Text/ch2.xhtml"}},
        {"label of the second navLabel",
         "<navPoint playOrder=\"1\"><navLabel xml:lang=\"en\"><text>Chapter</text></navLabel>"
         "<navLabel xml:lang=\"it\"><text>Capitolo</text></navLabel><content src=\"Text/ch1.xhtml\"/></navPoint>",
         {"Capitolo 1 1 0 Text/ch1.xhtml"}},
        {"label only in CDATA",
         "<navPoint playOrder=\"1\"><navLabel><text><![CDATA[Nascosto]]></text></navLabel>"
         "<content src=\"Text/ch1.xhtml\"/></navPoint>",
         {" 1 1 0 Text/ch1.xhtml"}},
        {"no content element", navPoint("N", "1", "") + navPoint("Y", "2", "Text/ch2.xhtml"), {"Y 1 2 1 Text/ch2.xhtml"}},
        {"content with start and end tags is not seen",
         "<navPoint playOrder=\"1\"><navLabel><text>N</text></navLabel><content src=\"Text/ch1.xhtml\"></content></navPoint>",
         {}},
        {"nested entries of a navPoint without link keep their levels",
         navPoint("Part", "1", "", navPoint("Ch", "2", "Text/ch1.xhtml")), {"Ch 2 2 0 Text/ch1.xhtml"}},
        {"a later src replaces an earlier one",
         "<navPoint playOrder=\"1\"><content src=\"Text/ch1.xhtml\"/><content src=\"Text/ch2.xhtml\"/></navPoint>",
         {" 1 1 1 Text/ch2.xhtml"}},
        {"references and normalization in labels and links",
         "<navPoint playOrder=\"1\"><navLabel><text>  Uno &amp;\n due  </text></navLabel>"
         "<content src=\"Text/ch%201.xhtml#a&amp;b\"/></navPoint>",
         {"Uno & due 1 1 -1 Text/ch%201.xhtml#a&b"}},
        {"play order as a signed or hexadecimal integer",
         navPoint("H", "$10", "Text/ch1.xhtml") + navPoint("M", " -2", "Text/ch1.xhtml") +
             navPoint("D", "0x3", "Text/ch1.xhtml"),
         {"M 1 -2 0 Text/ch1.xhtml", "D 1 3 0 Text/ch1.xhtml", "H 1 16 0 Text/ch1.xhtml"}},
        {"equal play orders keep document order, parent first",
         navPoint("P", "1", "Text/ch1.xhtml", navPoint("Q", "1", "Text/ch1.xhtml#q")) + navPoint("R", "1", "Text/ch2.xhtml"),
         {"P 1 1 0 Text/ch1.xhtml", "Q 2 1 0 Text/ch1.xhtml#q", "R 1 1 1 Text/ch2.xhtml"}},
        {"a navPoint without playOrder keeps its level and follows the entry before it",
         navPoint("A", "1", "Text/ch1.xhtml", navPoint("A1", "", "Text/ch1.xhtml#x")) + navPoint("B", "2", "Text/ch2.xhtml") +
             navPoint("C", "", "Text/ch2.xhtml#c", navPoint("C1", "3", "Text/ch2.xhtml#c1")),
         {"A 1 1 0 Text/ch1.xhtml", "A1 2 1 0 Text/ch1.xhtml#x", "B 1 2 1 Text/ch2.xhtml", "C 1 2 1 Text/ch2.xhtml#c",
          "C1 2 3 1 Text/ch2.xhtml#c1"}},
        {"a stray end tag does not shift later levels",
         "</navPoint></navPoint>" + navPoint("A", "1", "Text/ch1.xhtml", navPoint("A1", "2", "Text/ch1.xhtml#1")),
         {"A 1 1 0 Text/ch1.xhtml", "A1 2 2 0 Text/ch1.xhtml#1"}},
        {"a navPoint closed twice is listed once",
         "<navPoint playOrder=\"1\"><navPoint playOrder=\"2\"><content src=\"Text/ch1.xhtml\"/></navPoint></navPoint>"
         "</navPoint>",
         {" 2 2 0 Text/ch1.xhtml"}},
        {"an empty-element navPoint is no navPoint",
         "<navPoint playOrder=\"1\"/>" + navPoint("A", "2", "Text/ch1.xhtml"), {"A 1 2 0 Text/ch1.xhtml"}},
        {"text outside the navPoints is ignored", "", {}},
    };
    for (const auto& c : cases) {
        const Read r = read(ncx(c.navMap));
        // None of these inputs, however odd, makes the reading fail.
        EXPECT_TRUE(r.result) << c.name << ": " << r.result.description();
        EXPECT_EQ(describe(r.list), c.expected) << c.name;
    }
}

// a.xhtml sits at spine positions 0 and 2, and the link a.xhtml#x gets 2, so the last matching
// spine item is used; b.xhtml gets 1.
TEST(TableOfContents, SpineIndexOfTheLastMatchingSpineEntry) {
    const Read r = read(ncx(navPoint("A", "1", "a.xhtml#x") + navPoint("B", "2", "b.xhtml")),
                        spineOf({"a.xhtml", "b.xhtml", "a.xhtml"}));
    EXPECT_EQ(describe(r.list), (std::vector<std::string>{"A 1 1 2 a.xhtml#x", "B 1 2 1 b.xhtml"}));
}

TEST(TableOfContents, NonIntegerPlayOrderStopsTheReading) {
    struct {
        std::string value, message;
    } cases[] = {
        {"uno", "'uno' non \xC3\xA8 un numero intero valido"},
        {"", "'' non \xC3\xA8 un numero intero valido"},
        {"1.5", "'1.5' non \xC3\xA8 un numero intero valido"},
        {"2 ", "'2 ' non \xC3\xA8 un numero intero valido"},
        {"2147483648", "'2147483648' non \xC3\xA8 un numero intero valido"},
    };
    for (const auto& c : cases) {
        // A (order 2) with its child A1 (order 1) comes before the bad navPoint, and C after it is
        // never reached. So the list keeps only A1 and A, in the order they were appended.
        const std::string doc = ncx(navPoint("A", "2", "Text/ch2.xhtml", navPoint("A1", "1", "Text/ch1.xhtml")) +
                                    "<navPoint playOrder=\"" + c.value + "\"><content src=\"Text/ch2.xhtml\"/></navPoint>" +
                                    navPoint("C", "9", "Text/ch1.xhtml"));
        const Read r = read(doc);
        // The subject is the raw attribute text, including an empty value or a trailing space, and
        // the message quotes that same text.
        EXPECT_EQ(r.result.kind, ResultKind::InvalidNumber) << c.value;
        EXPECT_EQ(r.result.subject, c.value);
        EXPECT_EQ(failureMessage(r.result).text, c.message) << c.value;
        EXPECT_EQ(failureMessage(r.result).form, FailureMessage::Form::Unexpected) << c.value;
        // What was appended stays, unsorted, without spine indexes.
        EXPECT_EQ(describe(r.list), (std::vector<std::string>{"A1 2 1 -1 Text/ch1.xhtml", "A 1 2 -1 Text/ch2.xhtml"}))
            << c.value;
    }
    // A navPoint too deep to make an entry does not read its play order.
    const Read deep = read(ncx(navPoint("1", "1", "a", navPoint("2", "2", "a", navPoint("3", "3", "a", navPoint("4", "x", "a"))))));
    // The three entries of levels 1 to 3 are still listed, and the reading succeeds.
    EXPECT_TRUE(deep.result) << deep.result.description();
    EXPECT_EQ(deep.list.Count(), 3);
}

// readPlayOrder accepts leading spaces, one sign, and decimal digits or hexadecimal digits after
// $, x, X or 0x; leading zeros are allowed. Hexadecimal is taken as 32 bits read as signed, so
// $FFFFFFFF gives -1, while $1FFFFFFFF and decimal values outside the int range fail. A tab, a
// trailing space, an exponent, a doubled sign or a prefix with no digits all fail.
TEST(TableOfContents, PlayOrderIntegers) {
    struct {
        std::string text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},        {"  7", true, 7},          {"+4", true, 4},        {"-3", true, -3},
        {"$1F", true, 31},       {"x10", true, 16},         {"X10", true, 16},      {"0x10", true, 16},
        {"-$10", true, -16},     {"$FFFFFFFF", true, -1},   {"007", true, 7},       {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"", false, 0},          {" ", false, 0},           {"12 ", false, 0},      {"1a", false, 0},
        {"$", false, 0},         {"0x", false, 0},          {"$1FFFFFFFF", false, 0}, {"2147483648", false, 0},
        {"-2147483649", false, 0}, {"\t1", false, 0},       {"1e3", false, 0},      {"--1", false, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(readPlayOrder(c.text, value), c.ok) << c.text;
        // The value is only checked on success; nothing is expected of it after a failure.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// An empty buffer and an empty navMap both give an empty list. A missing NCX file counts as
// success and also gives no entries.
TEST(TableOfContents, EmptyOrMissingNcxGivesNoEntries) {
    EXPECT_EQ(read("").list.Count(), 0);
    EXPECT_EQ(read("<?xml version=\"1.0\"?><ncx><navMap/></ncx>").list.Count(), 0);
    TestFolder dir;
    TXmlScanner scanner;
    TMyIndexList list;
    EXPECT_TRUE(readTableOfContents(scanner, dir / "missing.ncx", spineOf({}), list));
    EXPECT_EQ(list.Count(), 0);
}

// readTableOfContentsFromBuffer installs its handlers on the caller's scanner. All four must be
// cleared afterwards, so the same scanner can serve the next book with no handlers left over from
// this one.
TEST(TableOfContents, ReadingLeavesTheScannerWithoutHandlers) {
    TXmlScanner scanner;
    TMyIndexList list;
    readTableOfContentsFromBuffer(scanner, kNested, spineOf({}), list);
    EXPECT_FALSE(scanner.OnStartTag);
    EXPECT_FALSE(scanner.OnEmptyTag);
    EXPECT_FALSE(scanner.OnEndTag);
    EXPECT_FALSE(scanner.OnContent);
}

TEST(TableOfContents, EncodingCarriesOverBetweenBooks) {
    // The reading window keeps one scanner: an NCX without declaration is read
    // in the encoding of the last declaration it saw.
    const std::string utf8Ncx = ncx(navPoint("Citt\xC3\xA0", "1", "Text/ch1.xhtml"));
    const std::string bareNcx = "<ncx><navMap>" + navPoint("Citt\xC3\xA0", "1", "Text/ch1.xhtml") + "</navMap></ncx>";
    const std::string latinNcx = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ncx/>";
    // A new scanner, and one that last saw an ISO-8859-1 declaration, both read the bare NCX's
    // two-byte character as two characters, giving four bytes in the label. After a UTF-8
    // declaration the bytes come through as written.
    struct {
        std::string name, before, expected;
    } cases[] = {
        {"new scanner", "", "Citt\xC3\x83\xC2\xA0"},
        {"after a UTF-8 book", utf8Ncx, "Citt\xC3\xA0"},
        {"after a Latin-1 book", latinNcx, "Citt\xC3\x83\xC2\xA0"},
    };
    for (const auto& c : cases) {
        // One scanner per case, so only that case's `before` document can set the encoding.
        TXmlScanner scanner;
        TMyIndexList first, second;
        if (!c.before.empty()) readTableOfContentsFromBuffer(scanner, c.before, spineOf({}), first);
        readTableOfContentsFromBuffer(scanner, bareNcx, spineOf({}), second);
        ASSERT_EQ(second.Count(), 1) << c.name;
        EXPECT_EQ(second.Get(0).Value, c.expected) << c.name;
    }
}

// Each entry's parent is the latest entry one level up. Level 1 gets kParentRoot, and an entry
// whose level above has not appeared yet gets kParentTopLevel. In the case {1, 2, 1, 3}, the level
// 3 still takes the level 2 at index 1 even though a level 1 came between them.
TEST(TableOfContents, TreeParents) {
    struct {
        std::string name;
        std::vector<int> levels;
        std::vector<int> parents;
    } cases[] = {
        {"document shape", {1, 2, 2, 3, 1}, {kParentRoot, 0, 0, 2, kParentRoot}},
        {"level 2 before any level 1", {2, 3, 1, 2}, {kParentTopLevel, 0, kParentRoot, 2}},
        {"level 3 before any level 2", {1, 3, 2, 3}, {kParentRoot, kParentTopLevel, 0, 2}},
        {"latest level 2 not forgotten by a new level 1", {1, 2, 1, 3}, {kParentRoot, 0, kParentRoot, 1}},
        {"levels out of range", {0, 5, 2}, {kParentRoot, kParentTopLevel, 0}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        TMyIndexList list;
        // Only Level is set, which is all the expected parents rest on here.
        for (const int level : c.levels) {
            TMyIndex e;
            e.Level = level;
            list.Add(e);
        }
        EXPECT_EQ(indexViewParents(list), c.parents) << c.name;
    }
}

// Get checks its index and throws std::out_of_range both past the end and for a negative index.
TEST(TableOfContents, ListAccess) {
    TMyIndexList list;
    list.Add(TMyIndex{"a", 1, "x", 1, 0, 1});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0).Value, "a");
    EXPECT_THROW(list.Get(1), std::out_of_range);
    EXPECT_THROW(list.Get(-1), std::out_of_range);
}
