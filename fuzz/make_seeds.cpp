// Writes the seed inputs of every fuzz target into the folder given as the
// argument, one subfolder per target: valid documents, data files made by
// the program's own encoders, and a small EPUB archive built with libzip.
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "epub/chapterprep.h"
#include "fuzz_common.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/settings.h"
#include "search/bookmarks.h"
#include "search/highlights.h"
#include "search/notes.h"
#include "speech/listeningplace.h"
#include "viewer/pagecache.h"
#include "viewer/readingposition.h"

namespace fs = std::filesystem;

namespace {

// The root output folder. main sets it once before any seed is written, and every path below is
// built under it.
fs::path seeds;

// Writes one seed at seeds/target/name, creating the target's subfolder and truncating any earlier
// file. A failed write ends the program with status 1 rather than leaving a short seed behind.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path p = seeds / target / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after flush also reflects a failed write before it, so this one test
    // covers both.
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", p.c_str());
        std::exit(1);
    }
}

// Puts kFileSeparator between neighbours only: {"a", "b", "c"} gives a, separator, b, separator,
// c. A single file comes out unchanged and an empty list gives an empty string. Targets that take
// several files split their input on that separator.
std::string join(const std::vector<std::string>& files) {
    std::string out;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i) out += fuzzsupport::kFileSeparator;
        out += files[i];
    }
    return out;
}

// Points to OEBPS/content.opf, the path the package seeds and the first archive use.
const std::string kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles>\n"
    "    <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  </rootfiles>\n"
    "</container>\n";

// ncx adds the NCX manifest item and the spine's toc attribute. nav adds the navigation item and
// turns the version from 2.0 into 3.0. Every variant has the chapters c1 and c2, where c2 has a
// percent-encoded href and a prefixed, non-linear itemref.
std::string package(bool ncx, bool nav) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"") +
           (nav ? "3.0" : "2.0") +
           "\" unique-identifier=\"id\">\n"
           "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
           "    <dc:title>I promessi sposi</dc:title>\n"
           "    <dc:creator opf:role=\"aut\">Alessandro Manzoni</dc:creator>\n"
           "    <dc:language>it</dc:language>\n"
           "    <dc:identifier id=\"id\">urn:uuid:0a1b2c3d</dc:identifier>\n"
           "  </metadata>\n"
           "  <manifest>\n" +
           (ncx ? "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n" : "") +
           (nav ? "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                : "") +
           "    <item id=\"c1\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
           "    <item id=\"c2\" href=\"Text/ch%202.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
           "    <item id=\"css\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n"
           "  </manifest>\n"
           "  <spine" +
           (ncx ? " toc=\"ncx\"" : "") +
           ">\n"
           "    <itemref idref=\"c1\"/>\n"
           "    <opf:itemref idref=\"c2\" linear=\"no\"/>\n"
           "  </spine>\n"
           "</package>\n";
}

// Three nested levels of navPoint, a non-numeric playOrder on the third, an entity inside a label,
// and fragment links into the first chapter.
const std::string kNcx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
    "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
    "  <head><meta name=\"dtb:uid\" content=\"urn:uuid:0a1b2c3d\"/></head>\n"
    "  <docTitle><text>I promessi sposi</text></docTitle>\n"
    "  <navMap>\n"
    "    <navPoint id=\"n1\" playOrder=\"1\">\n"
    "      <navLabel><text>Capitolo primo</text></navLabel><content src=\"Text/ch1.xhtml\"/>\n"
    "      <navPoint id=\"n2\" playOrder=\"2\">\n"
    "        <navLabel><text>Quel ramo del lago di Como</text></navLabel><content src=\"Text/ch1.xhtml#s1\"/>\n"
    "        <navPoint id=\"n3\" playOrder=\"$3\">\n"
    "          <navLabel><text>Don Abbondio &amp; i bravi</text></navLabel><content src=\"Text/ch1.xhtml#s2\"/>\n"
    "        </navPoint>\n"
    "      </navPoint>\n"
    "    </navPoint>\n"
    "    <navPoint id=\"n4\" playOrder=\"4\">\n"
    "      <navLabel><text>Capitolo secondo</text></navLabel><content src=\"Text/ch%202.xhtml\"/>\n"
    "    </navPoint>\n"
    "  </navMap>\n"
    "</ncx>\n";

// Holds an entry with a span and no link, markup inside a link text, hrefs with "./" and ".."
// steps, a link that leaves the book, and a second nav of landmarks after the table of contents.
const std::string kNav =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
    "<head><title>Indice</title></head>\n"
    "<body>\n"
    "  <nav epub:type=\"toc\" id=\"toc\"><h1>Indice</h1>\n"
    "    <ol>\n"
    "      <li><a href=\"Text/ch1.xhtml\">Capitolo <i>primo</i></a>\n"
    "        <ol><li><a href=\"./Text/ch1.xhtml#s1\">Quel ramo</a>\n"
    "          <ol><li><a href=\"Text/../Text/ch1.xhtml#s2\">Don Abbondio</a></li></ol></li></ol>\n"
    "      </li>\n"
    "      <li><span>Parte seconda</span>\n"
    "        <ol><li><a href=\"Text/ch%202.xhtml\">Capitolo secondo</a></li>\n"
    "            <li><a href=\"http://example.invalid/\">Fuori dal libro</a></li></ol>\n"
    "      </li>\n"
    "    </ol>\n"
    "  </nav>\n"
    "  <nav epub:type=\"landmarks\"><ol><li><a epub:type=\"bodymatter\" href=\"Text/ch1.xhtml\">Inizio</a></li></ol></nav>\n"
    "</body>\n"
    "</html>\n";

// Mixes line endings (\n, \r\n and a lone \r) with a numeric character reference, named entities
// and a two-byte UTF-8 letter.
const std::string kChapter =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n<title>Capitolo primo</title>\n</head>\n"
    "<body>\n<h1 id=\"s1\">Quel ramo del lago di Como</h1>\r\n<p>che volge a mezzogiorno&#8230;</p>\r"
    "<p id=\"s2\">Citt\xC3\xA0 e &quot;borghi&quot;.</p>\n</body>\n</html>\n";

// A document with an internal subset: entities, attribute defaults, an
// external DTD, a processing instruction, CDATA and a comment.
const std::string kDtdDocument =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<!DOCTYPE libro SYSTEM \"ext.dtd\" [\n"
    "  <!ENTITY autore \"Alessandro &amp; Manzoni\">\n"
    "  <!ENTITY titolo \"I promessi &autore;\">\n"
    "  <!ATTLIST capitolo lingua CDATA \"it\" numero NMTOKEN #IMPLIED stato (bozza|finale) \"finale\">\n"
    "  <!-- un commento nel DTD -->\n"
    "]>\n"
    "<?stile href=\"a.css\" tipo='text/css'?>\n"
    "<libro>\n"
    "  <capitolo numero=\" 1 \" titolo=\"&titolo;\">&autore; &#x263A; &#233; caf\xE9</capitolo>\n"
    "  <capitolo/><!-- fine -->\n"
    "  <![CDATA[<non un tag> & niente]]>\n"
    "</libro>\n";

// The contents of ext.dtd. The "dtd" seed places them after the separator, so the xml_parser
// target writes them into its folder beside the document.
const std::string kExternalDtd =
    "<!ENTITY esterno \"dal DTD esterno\">\n"
    "<!ATTLIST libro anno CDATA \"1840\">\n";

// Prepends the byte order mark that matches the chosen order: FE FF for big endian, FF FE for
// little endian.
std::string utf16(const std::string& utf8, bool bigEndian) {
    return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + text::utf16ToBytes(text::utf8ToUtf16(utf8), bigEndian);
}

void xmlSeeds() {
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"container", kContainer}, {"package", package(true, false)}, {"package3", package(false, true)},
        {"ncx", kNcx},             {"nav", kNav},                      {"chapter", kChapter},
        {"dtd", kDtdDocument + std::string(fuzzsupport::kFileSeparator) + kExternalDtd},
    };
    // Each document yields four seeds. The leading byte is the flag byte each target reads first.
    for (const auto& [name, document] : documents) {
        // Normalized and raw; with the UTF-8 state and the document folder.
        seed("xml_parser", name + "-1", std::string(1, '\x01') + document);
        // 0x06 sets bits 1 and 2, giving the UTF-8 encoding state and the document folder with
        // normalization off.
        seed("xml_parser", name + "-6", std::string(1, '\x06') + document);
        // The scanner target uses bit 0 and the rest as a stop count: 0x01 >> 1 is 0, so this pass
        // is never stopped.
        seed("xml_scanner", name + "-1", std::string(1, '\x01') + document);
        // 0x0B is binary 1011: bit 0 turns normalization on, and 0x0B >> 1 = 5 makes a handler
        // stop the pass at the fifth event.
        seed("xml_scanner", name + "-stop", std::string(1, '\x0B') + document);
    }
    // Documents stored as UTF-16, which the scanner turns into UTF-8.
    seed("xml_parser", "package-utf16le", std::string(1, '\x01') + utf16(package(true, false), false));
    // Little endian goes to the parser target and big endian to the scanner target, so each byte
    // order is seeded once.
    seed("xml_scanner", "ncx-utf16be", std::string(1, '\x01') + utf16(kNcx, true));
}

// Every book seed has the order container, package, NCX, navigation document. The epub3 seed
// leaves the NCX slot empty so that the others keep their positions.
void bookSeeds() {
    seed("book", "epub2", join({kContainer, package(true, false), kNcx, kNav}));
    seed("book", "epub3", join({kContainer, package(false, true), "", kNav}));
    seed("book", "both", join({kContainer, package(true, true), kNcx, kNav}));
    std::string badOrder = kNcx;
    // Replaces the 13 characters of playOrder="4", both quotes included. If that text ever left
    // kNcx, find would return npos and replace would throw std::out_of_range.
    badOrder.replace(badOrder.find("playOrder=\"4\""), 13, "playOrder=\"4a\"");
    seed("book", "bad-play-order", join({kContainer, package(true, false), badOrder, kNav}));
    // Mixes encodings in one book: the package in UTF-16LE, the NCX in UTF-16BE, and the rest in
    // UTF-8.
    seed("book", "utf16", join({kContainer, utf16(package(true, false), false), utf16(kNcx, true), kNav}));
}

void catalogueSeeds() {
    TlibRecordList list;
    seed("catalogue", "empty", encodeCatalogue(list));
    const struct {
        const char* title;
        const char* author;
        const char* folder;
        bool newbook;
        double date;
    } books[] = {
        {"I promessi sposi", "Alessandro Manzoni", "/home/lettore/raveLund/promessi.epub", false,
         readDateFromLocal(2024, 3, 15, 21, 30, 5, 250)},
        {"La coscienza di Zeno", "Italo Svevo", "/home/lettore/raveLund/zeno.epub", true, 0},
        {"Citt\xC3\xA0 invisibili \xF0\x9F\x93\x96", "Italo Calvino", "/home/lettore/raveLund/citt\xC3\xA0.epub",
         false, readDateFromLocal(1999, 12, 31, 23, 59, 59, 999)},
    };
    // The UTF-8 literals are converted to UTF-16 for the record. The third title ends with a
    // four-byte UTF-8 sequence, which becomes a surrogate pair.
    for (const auto& b : books) {
        auto r = std::make_unique<TlibRecord>();
        r->Title = text::utf8ToUtf16(b.title);
        r->Author = text::utf8ToUtf16(b.author);
        r->Folder = text::utf8ToUtf16(b.folder);
        r->Newbook = b.newbook;
        r->ReadDate = b.date;
        list.Add(std::move(r));
    }
    const std::string full = encodeCatalogue(list);
    seed("catalogue", "three-books", full);
    // Drops the last five bytes, so the reader meets a file that stops short of its full encoding.
    seed("catalogue", "cut", full.substr(0, full.size() - 5));
}

void readingPositionSeeds() {
    // The first byte is the spine's length.
    {
        bookmarks::TbkmRecordList list;
        list.Add({0, 0, 1, u"Capitolo primo"});
        list.Add({3, 1500, 7, u"Citt\u00E0 e mare"});
        seed("bookmarks", "two", bookmarks::encodeBookmarks(list));
        seed("bookmarks", "empty", bookmarks::encodeBookmarks({}));
    }
    {
        notes::TNoteList list;
        list.Add({0, 3, 12, 2, 46000.5, u"Da rileggere\nper l'esame"});
        list.Add({2, 40, 0, -1, 46001.25, u"Citt\u00E0"});
        const std::string two = notes::encodeNotes(list);
        seed("notes", "two", two);
        // The same two notes, three bytes short.
        seed("notes", "cut", two.substr(0, two.size() - 3));
        seed("notes", "empty", notes::encodeNotes({}));
    }
    {
        // A chapter of three paragraphs, the second with an inline element,
        // and highlights in it: one where it is, one moved, one gone.
        const highlights::PageText page = [] {
            highlights::PageText p;
            p.text = u"\n Uno due tre.\n Quattro cinque sei.\n Sette otto.\n";
            // The first two numbers of each element are offsets into text. {2, 14} spans "Uno due
            // tre.", {16, 35} spans "Quattro cinque sei.", {24, 30} spans the inline "cinque"
            // inside it, and {37, 48} spans "Sette otto.".
            p.elements = {{2, 14, 0}, {16, 35, 1}, {24, 30, 2}, {37, 48, 3}};
            return p;
        }();
        highlights::THighlightList list;
        // Offsets 6 to 9 cover "due", 24 to 30 cover "cinque" and 43 to 47 cover "otto". Each
        // result is dereferenced, so every one of these calls must produce a highlight.
        list.Add(*highlights::highlightOf(page, 0, 6, 9));
        list.Add(*highlights::highlightOf(page, 0, 24, 30));
        highlights::THighlight moved = *highlights::highlightOf(page, 1, 43, 47);
        // Overwriting startElement makes the recorded element disagree with where "otto" lies in
        // page.elements.
        moved.startElement = 1;
        moved.colour = highlights::Colour::Rosa;
        moved.note = u"Citt\u00E0";
        list.Add(moved);
        // A copy of the first highlight whose text, "dieci", occurs nowhere in the page text.
        highlights::THighlight gone = list.Get(0);
        gone.text = u"dieci";
        list.Add(gone);
        const std::string file = highlights::encodeHighlights(list);
        // The chapter as the target reads it after the separator. The brackets mirror
        // page.elements: each paragraph is bracketed and "cinque" is nested inside the second.
        const std::string chapter = "\n [Uno due tre.]\n [Quattro [cinque] sei.]\n [Sette otto.]\n";
        seed("highlights", "chapter", file + std::string(fuzzsupport::kFileSeparator) + chapter);
        seed("highlights", "cut", file.substr(0, file.size() - 5));
        seed("highlights", "empty", highlights::encodeHighlights({}));
    }
    seed("readingposition", "start", '\x05' + readingposition::encodeReadingPosition({0, 0}));
    seed("readingposition", "middle", '\x05' + readingposition::encodeReadingPosition({12345, 3}));
    // With a spine length of 2, the next seed's spine index 7 lies outside 0 to 1. This seed keeps
    // a valid index and carries a negative offset instead.
    seed("readingposition", "unreadable-offset", '\x02' + readingposition::encodeReadingPosition({-1, 1}));
    seed("readingposition", "beyond-spine", '\x02' + readingposition::encodeReadingPosition({10, 7}));
    // These seeds also start with the spine-length byte. The beyond-spine seed pairs 2 with a
    // first field of 4.
    seed("listeningplace", "start", '\x05' + speech::encodeListeningPlace({0, 0, 0, ""}));
    seed("listeningplace", "middle", '\x05' + speech::encodeListeningPlace({3, 120, 48, ""}));
    seed("listeningplace", "recorded-voice", '\x05' + speech::encodeListeningPlace({3, 120, 0, "frase-121"}));
    seed("listeningplace", "beyond-spine", '\x02' + speech::encodeListeningPlace({4, 1, 1, ""}));
    // substr binds before the byte is prepended, so the seed is that byte plus at most 23 bytes of
    // the encoding.
    seed("listeningplace", "cut", '\x05' + speech::encodeListeningPlace({1, 2, 3, "p7"}).substr(0, 23));
}

void pageSeeds() {
    pagination::TMyChapterList chapters;
    // The second argument, 600, is the page height that the pagecache target also passes to
    // addChapter. It gives the scroll height 1800 three pages' worth.
    pagination::addChapter(chapters, 1800, 600, false,
                           {u"Quel ramo del lago di Como\nCitt\u00E0 e borghi", {{0, 26, 0}, {27, 42, 38}, {27, 32, 38}}});
    // A chapter with zero scroll height and no content.
    pagination::addChapter(chapters, 0, 600, false, {});
    pagination::addChapter(chapters, 250, 600, true, {u"Fine", {{0, 4, 12}}});
    const std::vector<pagecache::ChapterFile> files = {
        {"Text/ch1.xhtml", 4096, 1700000000123456789}, {"Text/ch%202.xhtml", -1, 0}, {"Text/fine.xhtml", 12, 5}};
    stylesheet::ReaderStyle style;
    style.zoom = 150;
    style.color = ColourScheme::Sepia;
    const pagecache::Layout layout = pagecache::layoutFor(1280, 971, style, "regole");
    seed("pagecache", "three-chapters", pagecache::encodePages(layout, files, chapters));
    // Three chapters encoded with no file entries, so the chapter list and the file list disagree
    // in length.
    seed("pagecache", "no-chapter", pagecache::encodePages(layout, {}, chapters));
    const std::string full = pagecache::encodePages(layout, files, chapters);
    // Drops the last seven bytes of a full encoding.
    seed("pagecache", "cut", full.substr(0, full.size() - 7));
}

// A chapter with its overlay: a heading, a table, a page number and a
// paragraph running to the end of the audio file.
void overlaySeeds() {
    const std::string pkg =
        "<package version=\"3.0\"><metadata><meta property=\"media:active-class\">attivo</meta>"
        "<meta property=\"media:duration\">0:01:02.5</meta></metadata><manifest>"
        "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"s1\"/>"
        "<item id=\"s1\" href=\"Audio/c1.smil\" media-type=\"application/smil+xml\"/></manifest></package>";
    // Clip times come in every clock form: full and partial clock values, seconds with and without
    // "s", milliseconds, hours and minutes. They meet end to end: 1.5s equals 1500ms, 00:02 equals
    // 2, and 0.001h and 0.06min are both 3.6 s. The last clip has no clipEnd.
    const std::string smil =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><smil xmlns=\"http://www.w3.org/ns/SMIL\" "
        "xmlns:epub=\"http://www.idpf.org/2007/ops\" version=\"3.0\"><body>"
        "<par><text src=\"../Text/c1.xhtml#h\"/><audio src=\"c1.mp3\" clipBegin=\"0:00:00.000\" clipEnd=\"1.5s\"/></par>"
        "<seq epub:type=\"table\"><seq epub:type=\"table-row\">"
        "<par><text src=\"../Text/c1.xhtml#r1\"/><audio src=\"c1.mp3\" clipBegin=\"1500ms\" clipEnd=\"00:02\"/></par>"
        "</seq></seq>"
        "<par epub:type=\"pagebreak\"><text src=\"../Text/c1.xhtml#pg\"/><audio src=\"c1.mp3\" clipBegin=\"2\" clipEnd=\"0.001h\"/></par>"
        "<par><text src=\"../Text/c1.xhtml#p\"/><audio src=\"c1.mp3\" clipBegin=\"0.06min\"/></par>"
        "</body></smil>";
    // The ids h, r1, pg and p are the fragments the SMIL text elements point to.
    const std::string chapter =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><h1 id=\"h\">Titolo</h1><table><tr id=\"r1\"><td>1</td></tr>"
        "</table><span id=\"pg\">2</span><p id=\"p\">Fine.</p></body></html>";
    seed("overlay", "chapter", join({pkg, smil, chapter}));
    // The same package and overlay without the chapter document.
    seed("overlay", "no-chapter", join({pkg, smil}));
}

void settingsSeeds() {
    seed("settings", "empty", "");
    seed("settings", "folder", "[FOLDER]\nfolderlib=/home/u/Documenti/ravelund/epub\nzoom=150\ncolor=2\n");
    // Written with CRLF line ends, and with both sections that readReaderSettings reads.
    seed("settings", "appearance",
         "[FOLDER]\r\nzoom=120\r\ncolor=1\r\n[APPEARANCE]\r\nfont=4\r\nlineheight=150\r\nwordspacing=20\r\n"
         "letterspacing=10\r\njustify=0\r\nmargins=2\r\nlinelength=60\r\nowncolors=1\r\ntextcolor=FFFF00\r\n"
         "backgroundcolor=00008B\r\nhighcontrast=0\r\n");
    // Starts with a UTF-8 byte order mark. It then holds a lower-case section name, a comma as the
    // decimal sign, an empty value, a five-digit colour and a section header that is never closed.
    seed("settings", "damaged", "\xEF\xBB\xBF[appearance]\nfont=9\nlineheight=1,5\nmargins=\ntextcolor=fffF0\n[FOLDER\n");
}

void chapterSeeds() {
    const std::string href = "Text/ch%201.xhtml#s1";
    const std::string sep(fuzzsupport::kFileSeparator);
    // Each chapterprep seed is the chapter's href, the separator, then the chapter's bytes.
    seed("chapterprep", "ansi", href + sep + kChapter);
    seed("chapterprep", "utf8-bom", href + sep + "\xEF\xBB\xBF" + kChapter);
    seed("chapterprep", "utf16le", href + sep + utf16(kChapter, false));
    // The trailing "x" leaves an odd byte count after the UTF-16 text.
    seed("chapterprep", "utf16be-odd", href + sep + utf16(kChapter, true) + "x");
    seed("chapterprep", "no-head", "c.xhtml" + sep + "<html><body>\r\nniente\n</body></html>");
    // MathML in several shapes: in the default namespace, with a prefix and alttext, inside a
    // comment, empty with aria-label, nested inside another math element, and one never closed.
    const std::string formulas =
        "<html><body><p>a <math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mi>x</mi><mn>2</mn></mfrac>"
        "</math></p><m:math alttext=\"pi\"><m:mi>p</m:mi></m:math><!-- <math> --><math aria-label=\"e\"/>"
        "<math><mrow><math><mi>y</mi></math></mrow></math><math><mi>z</mi></body></html>";
    seed("formulas", "mixed", formulas);
    seed("formulas", "utf16le", utf16(formulas, false));
    seed("chapterprep", "formulas", "c.xhtml" + sep + formulas);
}

// A small EPUB as a book's maker writes it: the mimetype stored first, the
// rest deflated, with folder entries.
void archiveSeeds() {
    // store selects ZIP_CM_STORE for the entry; otherwise it is deflated.
    struct Entry {
        std::string name, data;
        bool store;
    };
    // The second archive has no mimetype. Its entry names hold a backslash and "./" steps.
    const std::vector<std::vector<Entry>> archives = {
        {{"mimetype", "application/epub+zip", true},
         {"META-INF/", "", true},
         {"META-INF/container.xml", kContainer, false},
         {"OEBPS/content.opf", package(true, true), false},
         {"OEBPS/toc.ncx", kNcx, false},
         {"OEBPS/nav.xhtml", kNav, false},
         {"OEBPS/Text/ch1.xhtml", kChapter, false},
         {"OEBPS/Text/ch 2.xhtml", kChapter, true}},
        {{"a/b/c.txt", "poco", true}, {"a\\d.txt", "barra rovescia", false}, {"./e/./f.txt", "punti", false}},
    };
    for (size_t n = 0; n < archives.size(); ++n) {
        const fs::path file = seeds / "extract" / ("book" + std::to_string(n) + ".epub");
        fs::create_directories(file.parent_path());
        int error = 0;
        // ZIP_TRUNCATE makes a second run replace the archive rather than add to it.
        zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!za) {
            std::fprintf(stderr, "cannot create %s\n", file.c_str());
            std::exit(1);
        }
        for (const Entry& e : archives[n]) {
            zip_int64_t index;
            // A name ending in '/' becomes a folder entry, and its data is ignored.
            if (e.name.back() == '/') {
                index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            } else {
                // libzip does not copy the buffer, so it must stay alive until zip_close. That
                // holds here because archives outlives the loop.
                zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
                index = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
                // If zip_file_add fails, the source still belongs to the caller and is freed here.
                // If it succeeds, the archive owns it.
                if (index < 0 && src) zip_source_free(src);
                // Entries are added in vector order, which puts the stored mimetype first in the
                // first archive.
                if (index >= 0)
                    zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                                             e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
            }
            if (index < 0) {
                std::fprintf(stderr, "cannot add %s: %s\n", e.name.c_str(), zip_strerror(za));
                std::exit(1);
            }
        }
        // zip_close writes the whole archive. When it fails, za stays open, so zip_strerror can
        // still report the error.
        if (zip_close(za) != 0) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), zip_strerror(za));
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with status 2 on wrong usage, apart from status 1 for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    seeds = argv[1];
    xmlSeeds();
    bookSeeds();
    catalogueSeeds();
    readingPositionSeeds();
    pageSeeds();
    settingsSeeds();
    chapterSeeds();
    overlaySeeds();
    archiveSeeds();
    return 0;
}
