/*
 * Tests for the EPUB package reader. They cover finding the package document through
 * META-INF/container.xml and deriving its folder, building the spine from manifest items and
 * itemrefs, and locating and reading the NCX. They also cover reading title, creator and language,
 * and reading prefixes of the package and NCX that end at every possible byte. Helper functions
 * build the XML as plain strings, Book writes them under a fresh temporary folder, and open runs
 * FillIndex the way the application does. Each case builds its own Book, so no files are shared
 * between cases.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "epub/package.h"
#include "epub/toc.h"
#include "platform/errortext.h"
#include "testfolder.h"

using namespace epub;

namespace {

// The single rootfile's full-path is relative to the book root; the reader resolves the package
// document from this attribute.
std::string container(const std::string& fullPath) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
           "  <rootfiles>\n"
           "    <rootfile full-path=\"" + fullPath + "\" media-type=\"application/oebps-package+xml\"/>\n"
           "  </rootfiles>\n"
           "</container>\n";
}

// Manifest, spine and metadata are pasted in verbatim, so a caller can inject prefixed, reordered
// or malformed elements.
std::string package(const std::string& manifest, const std::string& spine, const std::string& metadata = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"id\">\n"
           "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + metadata + "</metadata>\n"
           "  <manifest>\n" + manifest + "  </manifest>\n"
           "  <spine toc=\"ncx\">\n" + spine + "  </spine>\n"
           "</package>\n";
}

// The attributes are inserted unescaped, so an href containing '&' must be passed already written
// as "&amp;". The default media type is XHTML, a type the spine keeps.
std::string item(const std::string& id, const std::string& href, const std::string& type = "application/xhtml+xml") {
    return "    <item id=\"" + id + "\" href=\"" + href + "\" media-type=\"" + type + "\"/>\n";
}

// Only idref is written; cases that need linear="no" or a missing idref write the element by hand.
std::string itemref(const std::string& idref) { return "    <itemref idref=\"" + idref + "\"/>\n"; }

// The NCX is listed by its media type with a relative href, so it is expected beside the package
// document.
const std::string kNcxItem = item("ncx", "toc.ncx", "application/x-dtbncx+xml");
// An empty navMap is enough for ncxFound to be true and for the table of contents to succeed with
// no entries.
const std::string kEmptyNcx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ncx><navMap/></ncx>";

struct Book {
    TestFolder dir;
    // The book root is a subfolder named like an .epub file inside the temporary folder, and every
    // path given to the reader is built from it with '/' separators.
    std::string folder() const { return (dir.path() / "Libro.epub").string(); }
    // For example, put("OEBPS/toc.ncx", x) writes x to <folder>/OEBPS/toc.ncx.
    void put(const std::string& relative, const std::string& bytes) const { writeFile(folder() + "/" + relative, bytes); }
};

struct Opened {
    FillIndexResult result;
    TMySpineList spine;
    TMyIndexList index;
    // Seeded with another book's folder so each test can check that FillIndex overwrites it, with
    // the new package folder or with "".
    std::string epubfolderdoc = "stale folder of another book/";
};

// A new scanner per call keeps one book's read from leaning on state left by another.
Opened open(const Book& book) {
    Opened o;
    TXmlScanner scanner;
    o.result = FillIndex(book.folder(), scanner, o.spine, o.index, o.epubfolderdoc);
    return o;
}

// Hrefs are kept in spine order, so EXPECT_EQ against a vector also checks the order.
std::vector<std::string> values(const TMySpineList& spine) {
    std::vector<std::string> v;
    for (const TMySpine& s : spine) v.push_back(s.Value);
    return v;
}

}  // namespace

// The package folder is full-path up to its last '/', with a leading '/' so it can be appended
// straight to the book folder: "OEBPS/content.opf" gives "/OEBPS/", and "content.opf" gives "/".
TEST(PackageReader, PackageFolderFromFullPath) {
    struct {
        std::string fullPath, packageFolder;
    } cases[] = {
        {"OEBPS/content.opf", "/OEBPS/"},
        {"content.opf", "/"},
        {"OPS/pkg/book.opf", "/OPS/pkg/"},
    };
    for (const auto& c : cases) {
        Book book;
        book.put("META-INF/container.xml", container(c.fullPath));
        book.put(c.fullPath, package(item("c1", "ch1.xhtml") + kNcxItem, itemref("c1")));
        // The NCX goes next to the package document, which is where getTOCfile must find it for
        // the next check to pass.
        book.put(packageFolderOf(c.fullPath) + "toc.ncx", kEmptyNcx);
        EXPECT_EQ(packageDocumentPath(book.folder()), book.folder() + "/" + c.fullPath);
        std::string folderdoc;
        // getTOCfile returns the NCX path and also fills folderdoc with the package folder.
        EXPECT_EQ(getTOCfile(book.folder() + "/" + c.fullPath, folderdoc), book.folder() + c.packageFolder + "toc.ncx");
        EXPECT_EQ(folderdoc, book.folder() + c.packageFolder) << c.fullPath;
        const Opened o = open(book);
        EXPECT_TRUE(o.result.ncxFound);
        // toc converts to true on success; description() explains a failure in the test output.
        EXPECT_TRUE(o.result.toc) << o.result.toc.description();
        EXPECT_EQ(o.epubfolderdoc, book.folder() + c.packageFolder) << c.fullPath;
        EXPECT_EQ(values(o.spine), std::vector<std::string>{"ch1.xhtml"});
    }
}

// FillIndex and title_and_creator read container.xml separately, and the cases pin down where they
// agree and where they differ.
TEST(PackageReader, ContainerVariants) {
    const std::string opf = package(item("c1", "ch1.xhtml") + kNcxItem, itemref("c1"),
                                    "<dc:title>Titolo</dc:title><dc:creator>Autore</dc:creator>");
    struct {
        std::string name;
        std::string container;
        bool found;           // FillIndex finds the package
        std::string titleBy;  // title_and_creator's title
    } cases[] = {
        {"plain", container("OEBPS/content.opf"), true, "Titolo"},
        {"no XML declaration",
         "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>", false, ""},
        {"two rootfile elements: the second counts",
         "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"wrong.opf\"/>"
         "<rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>", true, "Titolo"},
        {"prefixed rootfile",
         "<?xml version=\"1.0\"?><c:container><c:rootfile full-path=\"OEBPS/content.opf\"/></c:container>", true, "Titolo"},
        {"full-path on rootfiles is seen by the library side only",
         "<?xml version=\"1.0\"?><container><rootfiles full-path=\"OEBPS/content.opf\"/></container>", false, "Titolo"},
        {"no full-path", "<?xml version=\"1.0\"?><container><rootfile path=\"OEBPS/content.opf\"/></container>", false, ""},
        {"empty container", "", false, ""},
    };
    for (const auto& c : cases) {
        Book book;
        book.put("META-INF/container.xml", c.container);
        book.put("OEBPS/content.opf", opf);
        book.put("OEBPS/toc.ncx", kEmptyNcx);
        // wrong.opf holds an empty package, so the two-rootfile case gets its one spine entry only
        // if the second full-path is the one used.
        book.put("wrong.opf", package("", ""));
        const Opened o = open(book);
        EXPECT_EQ(o.result.ncxFound, c.found) << c.name;
        // The shared package has exactly one itemref, so a found package always gives a spine of
        // one.
        EXPECT_EQ(o.spine.Count(), c.found ? 1 : 0) << c.name;
        // The stale package folder of an earlier book never survives.
        EXPECT_EQ(o.epubfolderdoc, c.found ? book.folder() + "/OEBPS/" : "") << c.name;
        std::string title, creator;
        title_and_creator(book.folder(), title, creator);
        EXPECT_EQ(title, c.titleBy) << c.name;
    }
    // With no container.xml the package is not found and the folder is still cleared.
    Book missing;  // no container at all
    const Opened o = open(missing);
    EXPECT_FALSE(o.result.ncxFound);
    EXPECT_EQ(o.epubfolderdoc, "");
}

// Rules the spine keeps. XHTML, SVG and PNG items become pages and other types are skipped. An
// href is kept as written, except that XML references are decoded. linear="no" and repeated
// itemrefs are kept. Unknown idrefs are dropped. Media types are compared case-sensitively. Among
// duplicate ids, the first item of a shown type decides the result, even when its href is empty.
TEST(PackageReader, SpineFromManifest) {
    struct {
        std::string name, manifest, spine;
        std::vector<std::string> expected;
    } cases[] = {
        {"pictures in the spine are pages, other documents are passed over",
         item("c1", "Text/ch1.xhtml") + item("img", "Images/cover.svg", "image/svg+xml") +
             item("png", "Images/p.png", "image/png") + item("css", "s.css", "text/css") + item("c3", "Text/ch3.xhtml"),
         itemref("c1") + itemref("img") + itemref("css") + itemref("png") + itemref("c3"),
         {"Text/ch1.xhtml", "Images/cover.svg", "Images/p.png", "Text/ch3.xhtml"}},
        {"percent signs stay", item("c1", "Text/ch%201.xhtml"), itemref("c1"), {"Text/ch%201.xhtml"}},
        {"case, dots and references as written", item("c1", "../Text/./CH1.xhtml?a=1&amp;b=2"), itemref("c1"),
         {"../Text/./CH1.xhtml?a=1&b=2"}},
        {"prefixed elements", "<opf:item id=\"c1\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>",
         "<opf:itemref idref=\"c1\"/>", {"a.xhtml"}},
        {"linear=no and repeated documents count",
         item("c1", "a.xhtml") + item("c2", "b.xhtml"),
         "<itemref idref=\"c2\" linear=\"no\"/>" + itemref("c1") + itemref("c2"), {"b.xhtml", "a.xhtml", "b.xhtml"}},
        {"unknown idref and itemref without idref", item("c1", "a.xhtml"),
         itemref("zz") + "<itemref id=\"c1\"/>" + itemref("c1"), {"a.xhtml"}},
        {"media type compared exactly",
         item("c1", "a.xhtml", "application/XHTML+xml") + item("c2", "b.html", "text/html") +
             item("c3", "c.png", "Image/png"),
         itemref("c1") + itemref("c2") + itemref("c3"), {}},
        {"the first item of a media type the reader shows wins",
         item("c1", "s.css", "text/css") + item("c1", "first.xhtml") + item("c1", "second.xhtml"), itemref("c1"),
         {"first.xhtml"}},
        {"a first match with an empty href hides later ones", item("c1", "") + item("c1", "later.xhtml"),
         itemref("c1"), {}},
        {"an item without href is no match", "<item id=\"c1\" media-type=\"application/xhtml+xml\"/>" + item("c1", "b.xhtml"),
         itemref("c1"), {"b.xhtml"}},
        {"attribute order does not matter",
         "<item href=\"z.xhtml\" media-type=\"application/xhtml+xml\" id=\"c1\"></item>", itemref("c1"), {"z.xhtml"}},
    };
    for (const auto& c : cases) {
        Book book;
        book.put("META-INF/container.xml", container("OEBPS/content.opf"));
        // kNcxItem is appended to every manifest; its NCX media type keeps it out of every
        // expected spine.
        book.put("OEBPS/content.opf", package(c.manifest + kNcxItem, c.spine));
        book.put("OEBPS/toc.ncx", kEmptyNcx);
        const Opened o = open(book);
        EXPECT_EQ(values(o.spine), c.expected) << c.name;
    }
}

// findHref_forID returns the href of the first item matching both the id (case-sensitive) and the
// media type. An empty href, no match or an unreadable file all give "".
TEST(PackageReader, FindHrefForId) {
    TestFolder dir;
    const std::string opf = dir / "content.opf";
    // The duplicate id "c1" checks that the earlier item wins; "c2" checks that an empty href
    // counts as no result.
    writeFile(opf, package(item("img", "a.png", "image/png") + item("c1", "Text/ch1.xhtml") + item("c1", "dup.xhtml") +
                               item("c2", ""),
                           itemref("c1")));
    struct {
        std::string id, mediaType, expected;
    } cases[] = {
        {"c1", "application/xhtml+xml", "Text/ch1.xhtml"},
        {"img", "image/png", "a.png"},
        {"img", "application/xhtml+xml", ""},
        {"C1", "application/xhtml+xml", ""},
        {"c2", "application/xhtml+xml", ""},
        {"none", "application/xhtml+xml", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(findHref_forID(opf, c.id, c.mediaType), c.expected) << c.id;
    // A missing package file gives an empty string rather than a failure.
    EXPECT_EQ(findHref_forID(dir / "missing.opf", "c1", kXhtmlMediaType), "");
}

// A manifest with no NCX-typed item still yields the package folder and the spine. nav.xhtml is
// not taken as a table of contents, so the index stays empty.
TEST(PackageReader, NoNcxStillGivesThePackageFolder) {
    Book book;
    book.put("META-INF/container.xml", container("OEBPS/content.opf"));
    book.put("OEBPS/content.opf", package(item("c1", "ch1.xhtml") + item("nav", "nav.xhtml") , itemref("c1")));
    const Opened o = open(book);
    EXPECT_FALSE(o.result.ncxFound);
    EXPECT_EQ(o.epubfolderdoc, book.folder() + "/OEBPS/");
    EXPECT_EQ(values(o.spine), std::vector<std::string>{"ch1.xhtml"});
    EXPECT_EQ(o.index.Count(), 0);
    // The preset value shows that getTOCfile leaves folderdoc alone when it finds no NCX.
    std::string folderdoc = "kept";
    EXPECT_EQ(getTOCfile(book.folder() + "/OEBPS/content.opf", folderdoc), "");
    EXPECT_EQ(folderdoc, "kept");
}

// Of two NCX-typed items the first is used (other.ncx is never written). Its "%20" is not decoded,
// so the file on disk is literally named "toc%20.ncx".
TEST(PackageReader, NcxFoundByMediaTypeWithItsHrefAsWritten) {
    Book book;
    book.put("META-INF/container.xml", container("OEBPS/content.opf"));
    book.put("OEBPS/content.opf",
             package(item("c1", "Text/ch1.xhtml") + item("toc", "Misc/toc%20.ncx", "application/x-dtbncx+xml") +
                         item("toc2", "other.ncx", "application/x-dtbncx+xml"),
                     itemref("c1")));
    book.put("OEBPS/Misc/toc%20.ncx",
             "<?xml version=\"1.0\"?><ncx><navMap><navPoint playOrder=\"1\"><navLabel><text>Uno</text></navLabel>"
             "<content src=\"../Text/ch1.xhtml\"/></navPoint></navMap></ncx>");
    std::string folderdoc;
    EXPECT_EQ(getTOCfile(book.folder() + "/OEBPS/content.opf", folderdoc), book.folder() + "/OEBPS/Misc/toc%20.ncx");
    const Opened o = open(book);
    EXPECT_TRUE(o.result.ncxFound);
    ASSERT_EQ(o.index.Count(), 1);
    // The label text and the content src are stored as written in the NCX.
    EXPECT_EQ(o.index.Get(0).Value, "Uno");
    EXPECT_EQ(o.index.Get(0).Link, "../Text/ch1.xhtml");
    EXPECT_EQ(o.index.Get(0).spineIndex, kNoSpineIndex);  // the link is relative to the package folder, not the NCX
}

// The second navPoint's playOrder "uno" is not an integer. The read stops with InvalidNumber, the
// offending text is the subject, and the entry read before it is kept.
TEST(PackageReader, FillIndexReportsTheTableOfContentsError) {
    Book book;
    book.put("META-INF/container.xml", container("content.opf"));
    book.put("content.opf", package(item("c1", "ch1.xhtml") + kNcxItem, itemref("c1")));
    book.put("toc.ncx",
             "<?xml version=\"1.0\"?><ncx><navMap><navPoint playOrder=\"2\"><content src=\"ch1.xhtml\"/></navPoint>"
             "<navPoint playOrder=\"uno\"><content src=\"ch1.xhtml\"/></navPoint></navMap></ncx>");
    const Opened o = open(book);
    EXPECT_TRUE(o.result.ncxFound);
    EXPECT_EQ(o.result.toc.kind, ResultKind::InvalidNumber);
    EXPECT_EQ(o.result.toc.subject, "uno");
    // failureMessage turns the result into user-facing Italian text quoting the subject.
    EXPECT_EQ(failureMessage(o.result.toc).text, "'uno' non \xC3\xA8 un numero intero valido");
    EXPECT_EQ(o.spine.Count(), 1);  // the spine is complete
    ASSERT_EQ(o.index.Count(), 1);
    // Even though ch1.xhtml is in the spine, the entry kept from the failed read stays unlinked.
    EXPECT_EQ(o.index.Get(0).spineIndex, kNoSpineIndex);
}

// title_and_creator collapses and trims whitespace in the title and decodes references. CDATA is
// kept verbatim, attributes are ignored and only dc:-prefixed elements count. A creator counts
// only after the title. An empty dc:title takes the next text found, here the creator's, which
// then is not set.
TEST(PackageReader, TitleAndCreator) {
    struct {
        std::string name, metadata, title, creator;
    } cases[] = {
        {"normalized title", "<dc:title>  Storia  breve\n </dc:title><dc:creator>Anonimo</dc:creator>", "Storia breve",
         "Anonimo"},
        {"empty title element takes the next text",
         "<dc:title/><dc:creator>Anonimo</dc:creator>", "Anonimo", "(kept)"},
        {"creator before title", "<dc:creator>Autore</dc:creator><dc:title>Titolo</dc:title>", "Titolo", "(kept)"},
        {"another creator after the title", "<dc:creator>A</dc:creator><dc:title>T</dc:title><dc:creator>B</dc:creator>",
         "T", "B"},
        {"title without prefix", "<title>Titolo</title><creator>Autore</creator>", "(kept)", "(kept)"},
        {"references and CDATA", "<dc:title>Rosso &amp; nero</dc:title><dc:creator><![CDATA[ Stendhal ]]></dc:creator>",
         "Rosso & nero", " Stendhal "},
        {"UTF-8 letters", "<dc:title>Citt\xC3\xA0</dc:title>", "Citt\xC3\xA0", "(kept)"},
        {"opf:role and other attributes", "<dc:title id=\"t\">T</dc:title><dc:creator opf:role=\"aut\">C</dc:creator>",
         "T", "C"},
    };
    for (const auto& c : cases) {
        Book book;
        book.put("META-INF/container.xml", container("OEBPS/content.opf"));
        book.put("OEBPS/content.opf", package("", "", c.metadata));
        // The "(kept)" sentinels show which outputs the function leaves untouched when it finds
        // nothing for them.
        std::string title = "(kept)", creator = "(kept)";
        title_and_creator(book.folder(), title, creator);
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(creator, c.creator) << c.name;
    }
    // A package without declaration is read in Windows-1252.
    Book book;
    book.put("META-INF/container.xml", container("content.opf"));
    book.put("content.opf", "<package><metadata><dc:title>Citt\xE0</dc:title></metadata></package>");
    std::string title, creator;
    title_and_creator(book.folder(), title, creator);
    EXPECT_EQ(title, "Citt\xC3\xA0");
    EXPECT_EQ(creator, "");
}

// bookLanguage takes the first non-empty dc:language, trimmed. Without one it falls back to the
// package element's xml:lang. A missing file or a package cut short gives "".
TEST(PackageReader, TheBooksLanguage) {
    struct {
        std::string name, package, language;
    } cases[] = {
        {"dc:language", package("", "", "<dc:language>it</dc:language>"), "it"},
        {"the first of two, trimmed", package("", "", "<dc:language> en-GB\n</dc:language><dc:language>fr</dc:language>"),
         "en-GB"},
        {"an empty one passed over", package("", "", "<dc:language/><dc:language>de</dc:language>"), "de"},
        {"the package's xml:lang without dc:language",
         "<?xml version=\"1.0\"?><package xml:lang=\"la\"><metadata/></package>", "la"},
        {"dc:language before xml:lang",
         "<?xml version=\"1.0\"?><package xml:lang=\"la\"><metadata><dc:language>it</dc:language></metadata></package>",
         "it"},
        {"none", package("", "", "<dc:title>Titolo</dc:title>"), ""},
        {"cut short", "<?xml version=\"1.0\"?><package><metadata><dc:langu", ""},
    };
    for (const auto& c : cases) {
        Book book;
        book.put("OEBPS/content.opf", c.package);
        EXPECT_EQ(bookLanguage(book.folder() + "/OEBPS/content.opf"), c.language) << c.name;
    }
    EXPECT_EQ(bookLanguage("/nessun/libro/content.opf"), "");
}

// The seek helpers move forward from the parser's current position and never rewind. Each call
// below therefore starts where the previous one stopped.
TEST(PackageReader, SeekOperations) {
    TXmlParser p;
    p.LoadFromBuffer("<a><rootfiles/><dc:title>T</dc:title><opf:itemref x=\"1\"/><![CDATA[c]]><itemref/></a>");
    // seekElementContaining matches a substring of the element name, so "rootfile" stops on
    // "rootfiles" and ":title" on "dc:title".
    EXPECT_TRUE(seekElementContaining(p, "rootfile"));
    EXPECT_EQ(p.CurName(), "rootfiles");
    EXPECT_TRUE(seekElementContaining(p, ":title"));
    // seekText stops on character data; the second call below shows that a CDATA section counts
    // too.
    EXPECT_TRUE(seekText(p));
    EXPECT_EQ(p.CurContent(), "T");
    // seekElement matches the whole name or the local name after a prefix, so "itemref" matches
    // "opf:itemref".
    EXPECT_TRUE(seekElement(p, "itemref"));
    EXPECT_EQ(p.CurName(), "opf:itemref");
    EXPECT_TRUE(seekText(p));
    EXPECT_EQ(p.CurPartType(), ptCData);
    EXPECT_TRUE(seekElement(p, "itemref"));
    EXPECT_EQ(p.CurName(), "itemref");
    // No further itemref follows the cursor, so the search fails.
    EXPECT_FALSE(seekElement(p, "itemref"));
    // The first buffer has no XML declaration at all.
    EXPECT_FALSE(seekDeclaration(p));
    p.LoadFromBuffer("<a/><?xml-stylesheet x?><?xml version=\"1.0\"?>");
    // The xml-stylesheet processing instruction is skipped, and the declaration is found even
    // after an element.
    EXPECT_TRUE(seekDeclaration(p));
    EXPECT_EQ(p.CurAttr().Value("version"), "1.0");
    p.LoadFromBuffer("<Itemref/><item-ref/><x:y:itemref/>");
    // Matching is case-sensitive, hyphens count, and only the text after the first ':' is the
    // local name, so "x:y:itemref" fails.
    EXPECT_FALSE(seekElement(p, "itemref"));  // local name after the first ':' only
}

// One pass over the manifest must give exactly what looking each itemref up
// in the whole document gives.
TEST(PackageReader, OnePassSpineEqualsPerItemLookup) {
    // A fixed seed makes every round reproducible, so a failing round number can be rerun.
    std::mt19937 random(2024);
    // Pictures are pages as well; a type the reader does not show stands
    // for every other.
    const std::string types[] = {"application/xhtml+xml", "text/css", "application/x-dtbncx+xml"};
    TestFolder dir;
    const std::string opf = dir / "content.opf";
    for (int round = 0; round < 60; ++round) {
        std::string manifest, spine, tail;
        std::vector<std::string> idrefs;
        // Between 1 and 30 items are drawn with ids from only 12 values, so duplicate ids are
        // common.
        const int items = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < items; ++i) {
            // idrefs are drawn from 14 values, so some of them name no item.
            const std::string id = "i" + std::to_string(random() % 12);
            // About one item in eight has an empty href, and one in five has no href attribute at
            // all.
            const std::string href = random() % 8 == 0 ? "" : "h" + std::to_string(i) + ".xhtml";
            std::string element = random() % 6 == 0 ? "<opf:item" : "<item";
            if (random() % 5 != 0) element += " href=\"" + href + "\"";
            element += " id=\"" + id + "\"";
            // A second id attribute makes both reading paths pick the same one of the two.
            if (random() % 7 == 0) element += " id=\"i" + std::to_string(random() % 12) + "\"";
            element += " media-type=\"" + types[random() % 3] + "\"/>";
            (random() % 4 == 0 ? tail : manifest) += element;  // some items stand after the spine
        }
        const int refs = static_cast<int>(random() % 25);
        for (int i = 0; i < refs; ++i) {
            const std::string idref = "i" + std::to_string(random() % 14);
            spine += "<itemref idref=\"" + idref + "\"/>";
            idrefs.push_back(idref);
        }
        // The tail is appended after the closing </package>; items there must be treated alike by
        // both paths.
        writeFile(opf, package(manifest, spine) + tail);
        TMySpineList onePass;
        readSpine(opf, onePass);
        std::vector<std::string> perItem;
        for (const std::string& idref : idrefs) {
            // The reference result looks each itemref up through the whole document and drops
            // empty results, as readSpine drops unmatched idrefs.
            const std::string href = findHref_forID(opf, idref, kXhtmlMediaType);
            if (!href.empty()) perItem.push_back(href);
        }
        EXPECT_EQ(values(onePass), perItem) << round;
    }
}

// The callback runs once per appended entry. The unknown idref "x" adds nothing and dispatches
// nothing, while the repeated "a" counts twice, so the count is 3.
TEST(PackageReader, DispatchesPendingEventsOncePerSpineEntry) {
    TestFolder dir;
    writeFile(dir / "content.opf", package(item("a", "a.xhtml") + item("b", "b.xhtml"),
                                           itemref("a") + itemref("x") + itemref("b") + itemref("a")));
    TMySpineList spine;
    int dispatched = 0;
    readSpine(dir / "content.opf", spine, [&] { ++dispatched; });
    EXPECT_EQ(spine.Count(), 3);
    EXPECT_EQ(dispatched, 3);
}

namespace {

// The cover image, stylesheet and NCX precede the chapters in the manifest; the spine lists only
// the chapters, in order.
std::string realSizedPackage(int chapters) {
    std::string manifest, spine, meta =
        "<dc:title>Il libro di prova</dc:title><dc:creator opf:role=\"aut\">Autrice Prova</dc:creator>"
        "<dc:language>it</dc:language><dc:identifier id=\"id\">urn:uuid:1234</dc:identifier>"
        "<meta name=\"cover\" content=\"cover\"/>";
    manifest += item("cover", "Images/cover.jpg", "image/jpeg") + item("css", "Styles/style.css", "text/css") + kNcxItem;
    for (int i = 1; i <= chapters; ++i) {
        manifest += item("ch" + std::to_string(i), "Text/chapter" + std::to_string(i) + ".xhtml");
        spine += itemref("ch" + std::to_string(i));
    }
    return package(manifest, spine, meta);
}

// Each chapter gets a navPoint, and every third chapter also gets a nested section, with playOrder
// counting up across both. For 30 chapters that gives 30 + 10 = 40 entries, the index size
// asserted below.
std::string realSizedNcx(int chapters) {
    std::string ncx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
        "<head><meta name=\"dtb:uid\" content=\"urn:uuid:1234\"/><meta name=\"dtb:depth\" content=\"2\"/></head>\n"
        "<docTitle><text>Il libro di prova</text></docTitle>\n<navMap>\n";
    int order = 0;
    for (int i = 1; i <= chapters; ++i) {
        const std::string n = std::to_string(i);
        ncx += "<navPoint id=\"np" + n + "\" playOrder=\"" + std::to_string(++order) + "\">\n"
               "  <navLabel><text>Capitolo " + n + " &amp; c.</text></navLabel>\n"
               "  <content src=\"Text/chapter" + n + ".xhtml\"/>\n";
        if (i % 3 == 0)
            ncx += "  <navPoint id=\"np" + n + "s\" playOrder=\"" + std::to_string(++order) + "\">"
                   "<navLabel><text>Sezione</text></navLabel><content src=\"Text/chapter" + n + ".xhtml#s1\"/></navPoint>\n";
        ncx += "</navPoint>\n";
    }
    return ncx + "</navMap>\n</ncx>\n";
}

}  // namespace

// Reading a prefix that ends at any byte must neither crash nor read past the buffer, and must
// give a result bounded by the whole file's result.
TEST(PackageReader, EveryPrefixOfThePackageAndNcxIsReadSafely) {
    const std::string opf = realSizedPackage(30);
    const std::string ncx = realSizedNcx(30);
    Book book;
    book.put("META-INF/container.xml", container("OEBPS/content.opf"));
    book.put("OEBPS/toc.ncx", ncx);
    book.put("OEBPS/content.opf", opf);
    const Opened whole = open(book);
    ASSERT_EQ(whole.spine.Count(), 30);
    ASSERT_EQ(whole.index.Count(), 40);
    std::string wholeTitle, wholeCreator;
    title_and_creator(book.folder(), wholeTitle, wholeCreator);
    EXPECT_EQ(wholeTitle + "|" + wholeCreator, "Il libro di prova|Autrice Prova");

    // n runs from 0 through size inclusive, so the empty buffer and the complete one are both
    // read.
    for (size_t n = 0; n <= opf.size(); ++n) {
        // A copy of exactly n bytes, so that the sanitizers see any read past it.
        const std::string prefix = opf.substr(0, n);
        TXmlParser parser;
        parser.LoadFromBuffer(prefix);
        TMySpineList spine;
        // The parser overload of readSpine reads from the buffer loaded just above.
        readSpine(parser, spine);
        ASSERT_LE(spine.Count(), 30) << n;
        // Only the last entry may differ: an idref cut short can name another item.
        for (int i = 0; i + 1 < spine.Count(); ++i) ASSERT_EQ(spine.Get(i).Value, whole.spine.Get(i).Value) << n;
        // readSpine advanced the parser, so the buffer is reloaded. The title read is checked only
        // for running without faults, not for its values.
        parser.LoadFromBuffer(prefix);
        std::string title, creator;
        readTitleAndCreator(parser, title, creator);
    }
    // The whole road from the container, for a sample of the prefixes.
    for (size_t n = 0; n <= opf.size(); n += 211) {
        book.put("OEBPS/content.opf", opf.substr(0, n));
        const Opened o = open(book);
        ASSERT_LE(o.spine.Count(), 30) << n;
        std::string title, creator;
        title_and_creator(book.folder(), title, creator);
    }

    // One scanner is reused across all prefixes, so a read must not be disturbed by what the
    // previous, truncated read left behind.
    TXmlScanner scanner;
    for (size_t n = 0; n <= ncx.size(); ++n) {
        TMyIndexList index;
        const Result read = readTableOfContentsFromBuffer(scanner, ncx.substr(0, n), whole.spine, index);
        // A cut inside a play order can leave a value that is no integer.
        if (!read) {
            ASSERT_EQ(read.kind, ResultKind::InvalidNumber) << n;
        }
        ASSERT_LE(index.Count(), 40) << n;
        // Every entry is either unlinked or points inside the 30-entry spine of the whole package.
        for (const TMyIndex& e : index) ASSERT_TRUE(e.spineIndex >= kNoSpineIndex && e.spineIndex < 30) << n;
    }
}
