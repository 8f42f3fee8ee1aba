/*
 * Tests reading a book's printed page list from the page-list nav of its navigation document or
 * from the pageList of its NCX. Each link is resolved against the folder of the document that
 * holds it and tied to a spine index. readPageList tries the navigation document first and falls
 * back to the NCX when that yields no pages. findPage then looks a label up as a reader would type
 * it, and damaged or truncated documents must yield no more than they hold.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "epub/pagelist.h"
#include "epub/package.h"
#include "epub/xmlscanner.h"
#include "testfolder.h"

using namespace epub;

namespace {

// Three chapters, so spine indexes 0, 1 and 2 are the expected answers; any other link gets no
// index.
TMySpineList spine() {
    TMySpineList list;
    for (const char* href : {"Text/ch1.xhtml", "Text/ch2.xhtml", "Text/ch3.xhtml"}) list.Add(TMySpine{href});
    return list;
}

// Joins label, resolved link and spine index with '|', so a single comparison checks all three.
std::vector<std::string> describe(const TMyPageList& list) {
    std::vector<std::string> out;
    for (const TMyPage& p : list) out.push_back(p.Label + "|" + p.Link + "|" + std::to_string(p.spineIndex));
    return out;
}

// A navigation document in Nav/, with its table of contents before the page
// list, a link to another nav's page, a label across an inline element, a
// link with no label, one out of the book and an a never closed.
const std::string kNav =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>\n"
    "<nav epub:type=\"toc\"><ol><li><a href=\"../Text/ch1.xhtml#p1\">Capitolo</a></li></ol></nav>\n"
    "<nav epub:type=\"page-list\" hidden=\"\"><h2>Pagine</h2><ol>\n"
    "<li><a href=\"../Text/ch1.xhtml#pi\">i</a></li>\n"
    "<li><a href=\"../Text/./ch1.xhtml#pg-xii\">x<i>ii</i></a></li>\n"
    "<li><a href=\"../Text/ch2.xhtml#p%2012\"> 12 </a></li>\n"
    "<li><a href=\"../Text/ch2.xhtml#vuota\"></a></li>\n"
    "<li><a href=\"http://example.org/p13\">13</a></li>\n"
    "<li><a href=\"../Text/ch3.xhtml\">14</a></li>\n"
    "<li><a href=\"../Altro/fuori.xhtml#p15\">15</a>\n"
    "<li><a href=\"../Text/ch3.xhtml#p16\">16\n"
    "</ol></nav>\n"
    "<nav epub:type=\"page-list\"><ol><li><a href=\"../Text/ch3.xhtml#altra\">99</a></li></ol></nav>\n"
    "</body></html>\n";

// An NCX in the package folder's subfolder Toc: labels from navLabel, from
// "value" alone, a content written with an end tag, a target without a link.
const std::string kNcx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap><navPoint playOrder=\"1\"><navLabel><text>C</text>"
    "</navLabel><content src=\"../Text/ch1.xhtml\"/></navPoint></navMap>\n"
    "<pageList><navLabel><text>Pagine</text></navLabel>\n"
    "<pageTarget id=\"a\" type=\"front\" value=\"1\" playOrder=\"2\"><navLabel><text>xii</text></navLabel>"
    "<content src=\"../Text/ch1.xhtml#pg-xii\"/></pageTarget>\n"
    "<pageTarget type=\"normal\" value=\"12\"><content src=\"../Text/ch2.xhtml#p12\"></content></pageTarget>\n"
    "<pageTarget type=\"normal\" value=\"13\"><navLabel><text>13</text></navLabel></pageTarget>\n"
    "<ncx:pageTarget value=\"14\"><navLabel><text> 14 </text></navLabel><content src=\"../Text/ch3.xhtml\"/>"
    "</ncx:pageTarget>\n"
    "<pageTarget value=\"15\"><navLabel><text>15</text></navLabel><content src=\"../Text/ch3.xhtml#p15\"/>\n"
    "</pageList></ncx>\n";

// navHref is the document's path inside the package; its relative links are resolved from that
// path's folder.
TMyPageList fromNav(std::string_view bytes, std::string_view navHref) {
    TXmlParser parser;
    parser.LoadFromBuffer(bytes);
    TMyPageList pages;
    readNavPageList(parser, navHref, spine(), pages);
    return pages;
}

TMyPageList fromNcx(std::string_view bytes, std::string_view ncxHref) {
    TXmlParser parser;
    parser.LoadFromBuffer(bytes);
    TMyPageList pages;
    readNcxPageList(parser, ncxHref, spine(), pages);
    return pages;
}

}  // namespace

TEST(PageList, FromTheNavigationDocumentRelativeToItsFolder) {
    // From Nav/, "../Text/./ch1.xhtml" resolves to "Text/ch1.xhtml", "x<i>ii</i>" gives "xii", "
    // 12 " is trimmed while %20 stays encoded, the empty label, the http link and the second
    // page-list nav are skipped, the link outside Text keeps index -1, and the unclosed a still
    // gives "16".
    EXPECT_EQ(describe(fromNav(kNav, "Nav/nav.xhtml")),
              (std::vector<std::string>{"i|Text/ch1.xhtml#pi|0", "xii|Text/ch1.xhtml#pg-xii|0",
                                        "12|Text/ch2.xhtml#p%2012|1", "14|Text/ch3.xhtml|2",
                                        "15|Altro/fuori.xhtml#p15|-1", "16|Text/ch3.xhtml#p16|2"}));
    // The same document beside the chapters' folder: its links are resolved
    // from there.
    const TMyPageList beside = fromNav(kNav, "nav.xhtml");
    // With the nav in the package folder itself, "../" is not resolved away: the link is kept as
    // written and matches no spine entry.
    ASSERT_FALSE(beside.Empty());
    EXPECT_EQ(beside.Get(0).Link, "../Text/ch1.xhtml#pi");
    EXPECT_EQ(beside.Get(0).spineIndex, kNoSpineIndex);
}

TEST(PageList, FromTheNcxRelativeToItsFolder) {
    // The label comes from navLabel where one is present, otherwise from value ("12" here, while
    // the first target gives "xii", not "1"); the target without content (13) is skipped, the ncx:
    // prefix is accepted, and the unclosed last target still counts.
    EXPECT_EQ(describe(fromNcx(kNcx, "Toc/toc.ncx")),
              (std::vector<std::string>{"xii|Text/ch1.xhtml#pg-xii|0", "12|Text/ch2.xhtml#p12|1",
                                        "14|Text/ch3.xhtml|2", "15|Text/ch3.xhtml#p15|2"}));
}

TEST(PageList, DocumentsWithoutOneOrDamagedGiveWhatTheyHold) {
    // None of these holds a readable page list: empty bytes, a nav or NCX with only a table of
    // contents, and lists cut off inside a link.
    const std::string cases[] = {
        "",
        "<html><body><nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">1</a></li></ol></nav></body></html>",
        "<ncx><navMap><navPoint playOrder=\"1\"><content src=\"a.xhtml\"/></navPoint></navMap></ncx>",
        "<nav epub:type=\"page-list\"><ol><li><a href=\"",
        "<pageList><pageTarget value=\"1\"><content src=\"",
    };
    for (const std::string& bytes : cases) {
        EXPECT_TRUE(fromNav(bytes, "nav.xhtml").Empty()) << bytes;
        EXPECT_TRUE(fromNcx(bytes, "toc.ncx").Empty()) << bytes;
    }
    // Every prefix of a real list reads without harm, giving fewer pages.
    for (size_t n = 0; n <= kNav.size(); ++n) EXPECT_LE(fromNav(kNav.substr(0, n), "Nav/nav.xhtml").Count(), 6);
    for (size_t n = 0; n <= kNcx.size(); ++n) EXPECT_LE(fromNcx(kNcx.substr(0, n), "Toc/toc.ncx").Count(), 4);
}

TEST(PageList, TheNavigationDocumentComesFirstThenTheNcx) {
    TestFolder folder;
    const std::string pkg = folder.str() + "/";
    std::filesystem::create_directories(folder.path() / "Nav");
    std::filesystem::create_directories(folder.path() / "Toc");
    std::ofstream(folder.path() / "Nav" / "nav.xhtml") << kNav;
    std::ofstream(folder.path() / "Toc" / "toc.ncx") << kNcx;
    std::ofstream(folder.path() / "Nav" / "solo-indice.xhtml")
        << "<html><body><nav epub:type=\"toc\"><ol><li><a href=\"../Text/ch1.xhtml\">C</a></li></ol></nav></body></html>";
    // TocDocuments takes the NCX first and the navigation document second, the opposite of this
    // lambda's parameter order.
    auto read = [&](std::optional<std::string> nav, std::optional<std::string> ncx) {
        TMyPageList pages;
        readPageList(pkg, TocDocuments{std::move(ncx), std::move(nav)}, spine(), pages);
        return pages;
    };
    // The nav's list wins; a nav with only a table of contents gives no pages, so the NCX's 4 are
    // used; a missing nav with no NCX gives an empty list.
    EXPECT_EQ(read("Nav/nav.xhtml", "Toc/toc.ncx").Count(), 6);
    EXPECT_EQ(read("Nav/solo-indice.xhtml", "Toc/toc.ncx").Count(), 4);
    EXPECT_EQ(read(std::nullopt, "Toc/toc.ncx").Count(), 4);
    EXPECT_EQ(read("Nav/manca.xhtml", std::nullopt).Count(), 0);
    EXPECT_EQ(read(std::nullopt, std::nullopt).Count(), 0);
}

TEST(PageList, APageIsFoundByItsLabelAsPrinted) {
    const TMyPageList pages = fromNav(kNav, "Nav/nav.xhtml");
    // Lookup trims the label and falls back to a case-insensitive match, so "XII" finds "xii" and
    // " 12 " finds "12"; blanks, the skipped "13" and partial labels such as "1" or "xi" give -1.
    const std::pair<const char*, int> cases[] = {
        {"xii", 1}, {"XII", 1}, {" 12 ", 2}, {"12", 2}, {"i", 0}, {"I", 0}, {"16", 5},
        {"13", -1}, {"", -1}, {"  ", -1}, {"1", -1}, {"xi", -1},
    };
    for (const auto& [label, index] : cases) EXPECT_EQ(findPage(pages, label), index) << label;
    // An exact label wins over one that differs only in case.
    TMyPageList both;
    both.Add({"A", "Text/ch1.xhtml#a", 0});
    both.Add({"a", "Text/ch1.xhtml#b", 0});
    // "a" finds index 1 by exact match although index 0 also matches when case is ignored.
    EXPECT_EQ(findPage(both, "a"), 1);
    EXPECT_EQ(findPage(both, "A"), 0);
}
