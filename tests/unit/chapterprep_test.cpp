/*
 * Checks how chapters are prepared for the reader. prepareChapter puts the meta charset text right
 * after the first "<head>" and the given style sheet link right before the first "</head>". It
 * turns every line break into CR LF and reports the encoding it found from a leading byte-order
 * mark. setUTF8 applies this to every spine chapter on disk, each chapter getting a link to the
 * style sheet in its own folder. It then writes the charset.ok marker, and the marker stops any
 * later call from preparing the book again. The path helpers percent-decode hrefs and drop
 * fragments, and the fixture puts each book under a path full of characters that URLs must escape.
 */
#include "testfolder.h"
#include "epub/chapterprep.h"

#include "platform/fileio.h"
#include "platform/fileurl.h"
#include "platform/textconv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using chapterprep::TextEncoding;

namespace {

// Exactly what is inserted after "<head>". It is 24 bytes long, as the first test checks, so the
// library constant and this text agree.
const std::string kMeta = "<meta charset=\"utf-8\" />";
const std::string kLink = "<link href=\"file:///b/ravelund.css\" rel=\"stylesheet\" type=\"text/css\"/>";

// One row of the table: the input bytes, the exact bytes expected back, and the encoding
// prepareChapter must report through its out-parameter.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
    TextEncoding encoding;
};

// UTF-16 bytes of an ASCII text, little- or big-endian.
std::string u16(std::string_view ascii, bool bigEndian) {
    // Works only for ASCII, where each character is one code unit. For example, u16("<a", false)
    // gives '<', 0, 'a', 0, and with true it gives 0, '<', 0, 'a'.
    std::string out;
    for (const char c : ascii) {
        if (bigEndian) out.push_back('\0');
        out.push_back(c);
        if (!bigEndian) out.push_back('\0');
    }
    return out;
}

TEST(ChapterPrep, LinkTextNamesTheStyleSheetInTheFolder) {
    // linkText is the link start, then the folder URL, then the file name and the link end: 12 +
    // 10 + 48 = 70 bytes here.
    EXPECT_EQ(chapterprep::linkText("file:///b/"), kLink);
    EXPECT_EQ(chapterprep::kMetaText.size(), 24u);
    EXPECT_EQ(chapterprep::kLinkStart.size(), 12u);
    EXPECT_EQ(chapterprep::kStyleSheetFileName.size() + chapterprep::kLinkEnd.size(), 48u);
}

// Each insertion is independent and matches only the lowercase tag, and only its first occurrence.
// LF, a lone CR and CR LF each become one CR LF, so "\n\r" gives two breaks. In UTF-16, only whole
// code units equal to CR or LF count, and a trailing odd byte is copied as is.
TEST(ChapterPrep, PreparesBytesByTheRules) {
    const Case cases[] = {
        {"both insertions", "<html><head><title>t</title></head><body/></html>",
         "<html><head>" + kMeta + "<title>t</title>" + kLink + "</head><body/></html>",
         TextEncoding::Ansi},
        {"line feeds become CR LF", "<head>\n</head>\nx\n",
         "<head>" + kMeta + "\r\n" + kLink + "</head>\r\nx\r\n", TextEncoding::Ansi},
        {"lone CR and CR LF", "a\rb\r\nc\n\rd\r\re\r", "a\r\nb\r\nc\r\n\r\nd\r\n\r\ne\r\n",
         TextEncoding::Ansi},
        {"CR CR LF", "a\r\r\nb", "a\r\n\r\nb", TextEncoding::Ansi},
        {"head with attribute gets only the link",
         "<head profile=\"x\"><title/></head>", "<head profile=\"x\"><title/>" + kLink + "</head>",
         TextEncoding::Ansi},
        {"capital head gets only the link", "<HEAD></head>", "<HEAD>" + kLink + "</head>",
         TextEncoding::Ansi},
        {"capital end tag gets only the meta", "<head></HEAD>", "<head>" + kMeta + "</HEAD>",
         TextEncoding::Ansi},
        {"neither tag: line breaks only", "<html>\n<body/>\n</html>",
         "<html>\r\n<body/>\r\n</html>", TextEncoding::Ansi},
        {"only the first of each tag", "<head><head></head></head>",
         "<head>" + kMeta + "<head>" + kLink + "</head></head>", TextEncoding::Ansi},
        {"end tag before start tag", "</head><head>",
         kLink + "</head><head>" + kMeta, TextEncoding::Ansi},
        {"already prepared gets both again", "<head>" + kMeta + kLink + "</head>",
         "<head>" + kMeta + kMeta + kLink + kLink + "</head>", TextEncoding::Ansi},
        {"empty file", "", "", TextEncoding::Ansi},
        {"8-bit bytes kept", "<head>\xE8\x80\xFF</head>\n",
         "<head>" + kMeta + "\xE8\x80\xFF" + kLink + "</head>\r\n", TextEncoding::Ansi},
        {"UTF-8 mark kept", "\xEF\xBB\xBF<head></head>\n",
         "\xEF\xBB\xBF<head>" + kMeta + kLink + "</head>\r\n", TextEncoding::Utf8},
        {"UTF-8 mark with invalid bytes kept", "\xEF\xBB\xBF<head>\xC3\x28\xFF</head>",
         "\xEF\xBB\xBF<head>" + kMeta + "\xC3\x28\xFF" + kLink + "</head>", TextEncoding::Utf8},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF", TextEncoding::Utf8},
        {"UTF-16LE", "\xFF\xFE" + u16("<head></head>\n", false),
         "\xFF\xFE" + u16("<head>" + kMeta + kLink + "</head>\r\n", false), TextEncoding::Utf16LE},
        {"UTF-16BE", "\xFE\xFF" + u16("<head>\r</head>", true),
         "\xFE\xFF" + u16("<head>" + kMeta + "\r\n" + kLink + "</head>", true),
         TextEncoding::Utf16BE},
        {"UTF-16LE keeps non-ASCII units and a stray last byte",
         std::string("\xFF\xFE\xE0\x00\x3D\xD8\x0A\x00", 8) + "\x7F",
         std::string("\xFF\xFE\xE0\x00\x3D\xD8\x0D\x00\x0A\x00", 10) + "\x7F",
         TextEncoding::Utf16LE},
        {"UTF-16 byte that looks like CR is no line break",
         std::string("\xFF\xFE\x0D\x01", 4), std::string("\xFF\xFE\x0D\x01", 4),
         TextEncoding::Utf16LE},
        {"UTF-16LE mark alone", "\xFF\xFE", "\xFF\xFE", TextEncoding::Utf16LE},
        {"half a UTF-8 mark is ANSI", "\xEF\xBB<head>", "\xEF\xBB<head>" + kMeta,
         TextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a row reporting no encoding cannot inherit the previous
        // row's value.
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(chapterprep::prepareChapter(c.input, kLink, &found), c.expected) << c.name;
        EXPECT_EQ(found, c.encoding) << c.name;
    }
}

// Appends all 256 byte values after the head. This shows that without a mark every byte is copied
// unchanged except the line breaks. 0x0A follows 0x09, so it forms no CR LF pair with the CR that
// comes after it.
TEST(ChapterPrep, EveryByteValueSurvivesWithoutMark) {
    std::string input = "<head></head>";
    std::string expected = "<head>" + kMeta + kLink + "</head>";
    for (int b = 0; b < 256; ++b) {
        input.push_back(static_cast<char>(b));
        if (b == 0x0A || b == 0x0D)
            expected += "\r\n";  // 0x0D is followed by 0x0E here, so it is a lone CR
        else
            expected.push_back(static_cast<char>(b));
    }
    // Called without the encoding out-parameter; only the bytes are checked.
    EXPECT_EQ(chapterprep::prepareChapter(input, kLink), expected);
}

TEST(ChapterPrep, ValidUtf8WithoutMarkStaysValid) {
    const std::string input = "<head></head><p>Citt\xC3\xA0 \xE2\x80\x94 \xF0\x9F\x98\x80</p>\n";
    // The folder URL is already percent-encoded, so the link is pure ASCII. Staying valid UTF-8
    // then depends only on the insertions and CR LF not splitting a multibyte sequence.
    const std::string out = chapterprep::prepareChapter(input, chapterprep::linkText("file:///x%C3%A8/"));
    EXPECT_TRUE(text::isValidUtf8(out));
}

// A book folder of its own for each test, removed afterwards.
class ChapterPrepFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The book path holds a space, '%', '#' and non-ASCII bytes, the characters the URL test
        // checks are escaped. It ends in a slash, so the helpers below append relative paths
        // directly.
        package_ = folder_.str() + "/Libro 100% #1 citt\xC3\xA0.epub/OEBPS/";
        // Only Text/ is created here; chapters go there or into the package folder itself.
        fs::create_directories(fileio::toPath(package_ + "Text"));
    }

    void put(const std::string& relative, std::string_view bytes) {
        fileio::writeWholeFileAtomic(fileio::toPath(package_ + relative), bytes);
    }
    std::string get(const std::string& relative) {
        return fileio::readWholeFile(fileio::toPath(package_ + relative));
    }
    bool has(const std::string& relative) {
        return fs::exists(fileio::toPath(package_ + relative));
    }
    std::string linkFor(const std::string& folderRelative) {
        // Builds the link setUTF8 should insert for chapters in that folder, from the folder's
        // file URL.
        return chapterprep::linkText(fileurl::fileUrlFromPath(package_ + folderRelative));
    }
    std::set<std::string> filesIn(const std::string& relative) {
        // The names left in a folder, used to check that atomic writes leave no temporary file.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(fileio::toPath(package_ + relative)))
            names.insert(fileio::fromPath(e.path().filename()));
        return names;
    }

    TestFolder folder_;
    std::string package_;
};

TEST_F(ChapterPrepFiles, FirstOpeningPreparesEveryChapterOnceAndSecondChangesNothing) {
    // The spine below names this file "ch%201.xhtml", so setUTF8 must percent-decode hrefs before
    // opening them.
    put("Text/ch 1.xhtml", "<html><head>\n</head><body>1</body></html>\n");
    put("Text/ch2.xhtml", "\xEF\xBB\xBF<html><head></head><body>2</body></html>");
    put("title.xhtml", "<html><head></head></html>");
    const std::vector<std::string> spine = {"Text/ch%201.xhtml", "Text/ch2.xhtml", "title.xhtml"};
    TextEncoding last = TextEncoding::Ansi;

    ASSERT_TRUE(chapterprep::setUTF8(package_, spine, last).prepared);
    const std::string textLink = linkFor("Text/");
    EXPECT_EQ(get("Text/ch 1.xhtml"),
              "<html><head>" + kMeta + "\r\n" + textLink + "</head><body>1</body></html>\r\n");
    EXPECT_EQ(get("Text/ch2.xhtml"),
              "\xEF\xBB\xBF<html><head>" + kMeta + textLink + "</head><body>2</body></html>");
    // A chapter in another folder links to a style sheet in its own folder.
    EXPECT_EQ(get("title.xhtml"), "<html><head>" + kMeta + linkFor("") + "</head></html>");
    // The marker holds the byte-order mark of the last chapter read. title.xhtml has none, so the
    // marker is empty and `last` is Ansi, even though ch2 had the UTF-8 mark.
    EXPECT_EQ(get("charset.ok"), "");
    EXPECT_EQ(last, TextEncoding::Ansi);
    // Atomic rewrites leave no temporary files behind.
    EXPECT_EQ(filesIn("Text"), (std::set<std::string>{"ch 1.xhtml", "ch2.xhtml"}));
    EXPECT_EQ(filesIn(""), (std::set<std::string>{"Text", "charset.ok", "title.xhtml"}));

    const std::string before1 = get("Text/ch 1.xhtml");
    const std::string before2 = get("Text/ch2.xhtml");
    // The marker alone stops a second pass. prepareChapter itself is not idempotent (see the
    // "already prepared" row), so without the marker every opening would insert again.
    EXPECT_FALSE(chapterprep::setUTF8(package_, spine, last).prepared);
    EXPECT_EQ(get("Text/ch 1.xhtml"), before1);
    EXPECT_EQ(get("Text/ch2.xhtml"), before2);
}

TEST_F(ChapterPrepFiles, LinkIsAUrlThatLeadsBackToTheChapterFolder) {
    put("Text/c.xhtml", "<head></head>");
    TextEncoding last = TextEncoding::Ansi;
    ASSERT_TRUE(chapterprep::setUTF8(package_, {"Text/c.xhtml"}, last).prepared);
    const std::string out = get("Text/c.xhtml");
    // 6 is the length of `href="`, so start points at the URL's first byte.
    const size_t start = out.find("href=\"") + 6;
    const std::string url = out.substr(start, out.find('"', start) - start);
    ASSERT_TRUE(url.starts_with("file:///")) << url;
    for (const char c : url) {
        // Every byte must be ASCII with no space or '#'. A raw '#' would begin a fragment and cut
        // the path short.
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '#') << url;
    }
    EXPECT_EQ(fileurl::percentDecode(url.substr(7)), package_ + "Text/ravelund.css");
}

TEST_F(ChapterPrepFiles, MarkerHoldsTheMarkOfTheLastChapterRead) {
    put("a.xhtml", "<head></head>");
    put("b.xhtml", "\xEF\xBB\xBF<head></head>");
    TextEncoding last = TextEncoding::Ansi;
    // b.xhtml is read last and has the UTF-8 mark, so the marker gets those three bytes and `last`
    // becomes Utf8.
    ASSERT_TRUE(chapterprep::setUTF8(package_, {"a.xhtml", "b.xhtml"}, last).prepared);
    EXPECT_EQ(last, TextEncoding::Utf8);
    EXPECT_EQ(get("charset.ok"), "\xEF\xBB\xBF");
}

TEST_F(ChapterPrepFiles, ChapterListedTwiceIsPreparedTwice) {
    put("a.xhtml", "<head></head>");
    TextEncoding last = TextEncoding::Ansi;
    // Duplicates are not removed: each listing runs prepareChapter again, doubling both
    // insertions.
    ASSERT_TRUE(chapterprep::setUTF8(package_, {"a.xhtml", "a.xhtml"}, last).prepared);
    const std::string link = linkFor("");
    EXPECT_EQ(get("a.xhtml"), "<head>" + kMeta + kMeta + link + link + "</head>");
}

TEST_F(ChapterPrepFiles, EmptySpineGetsTheMarkerAtOnce) {
    // With no chapter to read, `last` keeps what it came in with, and the marker gets that
    // encoding's mark.
    TextEncoding last = TextEncoding::Utf16LE;  // from a book prepared earlier in the run
    ASSERT_TRUE(chapterprep::setUTF8(package_, {}, last).prepared);
    EXPECT_EQ(get("charset.ok"), "\xFF\xFE");
    // The marker just written makes the second call do nothing.
    EXPECT_FALSE(chapterprep::setUTF8(package_, {}, last).prepared);
}

TEST_F(ChapterPrepFiles, AMissingChapterIsPassedOverAndAnUnreadableOneReportedWhileTheOthersArePrepared) {
    put("a.xhtml", "<head></head>");
    put("c.xhtml", "<head></head>");
    // A folder where a chapter file should be cannot be read.
    std::filesystem::create_directories(package_ + "d.xhtml");
    // b.xhtml and e/f.xhtml do not exist, and e/ is not even a folder; d.xhtml exists but is a
    // folder.
    const std::vector<std::string> spine = {"a.xhtml", "b.xhtml", "c.xhtml", "d.xhtml", "e/f.xhtml"};
    TextEncoding last = TextEncoding::Ansi;
    const chapterprep::Preparation done = chapterprep::setUTF8(package_, spine, last);
    EXPECT_TRUE(done.prepared);
    // The missing ones (b, e/f) are no failure: the view has a page for them.
    ASSERT_EQ(done.failures.size(), 1u);
    // The message format is the Italian prefix, the full path in quotes, a colon, then the system
    // error text.
    EXPECT_EQ(done.failures[0], "Impossibile aprire il file \"" + package_ + "d.xhtml\": Is a directory");
    EXPECT_FALSE(has("b.xhtml"));
    const std::string prepared = "<head>" + kMeta + linkFor("") + "</head>";
    EXPECT_EQ(get("a.xhtml"), prepared);
    EXPECT_EQ(get("c.xhtml"), prepared);
    // Marked as done, so the next opening inserts nothing a second time.
    EXPECT_TRUE(has("charset.ok"));
    // Even after a failure the marker is written, so the readable chapters are not prepared a
    // second time.
    EXPECT_FALSE(chapterprep::setUTF8(package_, spine, last).prepared);
    EXPECT_EQ(get("a.xhtml"), prepared);
}

TEST_F(ChapterPrepFiles, FragmentOfAnHrefIsNotPartOfTheFileName) {
    // The fragment is dropped and "%20" is decoded before the path is joined.
    EXPECT_EQ(chapterprep::chapterFilePath("/b/", "Text/c%20d.xhtml#sec"), "/b/Text/c d.xhtml");
    // The fragment goes before the last slash is sought, so the "/y" after '#' does not make a
    // folder.
    EXPECT_EQ(chapterprep::chapterFolder("/b/", "Text/c%20d.xhtml#x/y"), "/b/Text/");
    EXPECT_EQ(chapterprep::chapterFolder("/b/", "c.xhtml"), "/b/");
    // "%2F" is decoded before the split, so it acts as a folder separator.
    EXPECT_EQ(chapterprep::chapterFolder("/b/", "a%2Fc.xhtml"), "/b/a/");
}

}  // namespace

// Hrefs are resolved against the package folder but judged against the book folder. "../Fuori"
// stays in the book outside OEBPS and is kept. "../../x" and the encoded "%2E%2E/%2E%2E/y" leave
// it and are dropped, so decoding comes before the check. Kept hrefs are returned as written, not
// normalised.
TEST(ChapterPrep, OnlyChaptersInsideTheBookAreTakenForPreparation) {
    const std::vector<std::string> hrefs = {"Text/c1.xhtml", "../Fuori/c2.xhtml", "../../x.xhtml",
                                            "%2E%2E/%2E%2E/y.xhtml", "/etc/z.xhtml", "Text/../c3.xhtml"};
    // "/etc/z.xhtml" is appended to the package folder, so it stays inside.
    EXPECT_EQ(chapterprep::hrefsInsideBook("/b/Libro.epub", "/b/Libro.epub/OEBPS/", hrefs),
              (std::vector<std::string>{"Text/c1.xhtml", "../Fuori/c2.xhtml", "/etc/z.xhtml", "Text/../c3.xhtml"}));
}
