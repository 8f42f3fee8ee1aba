/*
 * Checks the page cache on disk. encodePages turns a layout, the chapter files and a counted
 * chapter list into a little-endian byte string. decodePages reads that string back into a
 * PageFile or refuses it as NotAPageFile. stillValid returns each remembered measurement only
 * where the layout and that chapter's file entry still match. writePageFile, readPageFile and
 * pageFilePath do the same through the book folder, and chapterFile records a chapter's href, size
 * and modification time; the tests trace exact bytes, every truncation, single damaged fields and
 * each layout or file change that must drop a chapter.
 */
#include "viewer/pagecache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "testfolder.h"

namespace fs = std::filesystem;
using pagecache::ChapterFile;
using pagecache::Layout;
using pagecache::PageFile;

namespace {

// Each int is cast to char, so values from 128 to 255, such as 0xFF, become that single raw byte;
// expected file contents are written by hand with it.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The layout of a style at 150% in sepia, changed as `change` says.
template <class Change>
Layout styled(Change change, std::string_view rules = "regole") {
    stylesheet::ReaderStyle style;
    style.zoom = 150;
    style.color = ColourScheme::Sepia;
    change(style);
    // Every layout built here shares 800×600, zoom 150 and sepia, so a layout made by changing one
    // style field or the rules text differs from kLayout in that alone.
    return pagecache::layoutFor(800, 600, style, rules);
}

const Layout kLayout = styled([](stylesheet::ReaderStyle&) {});

// Two counted chapters: a page and a half with two elements, and an empty one.
pagination::TMyChapterList twoChapters() {
    pagination::TMyChapterList chapters;
    // Height 900 at 600-pixel pages and not the last chapter; the text is 10 UTF-16 units and the
    // two elements cover units 0–5 and 6–10 of it.
    pagination::addChapter(chapters, 900, 600, false, {u"Citt\u00E0\nmare", {{0, 5, 0}, {6, 10, 40}}});
    // The last chapter, of height 0 with no text, which reads back as a value-initialised
    // MeasuredChapter.
    pagination::addChapter(chapters, 0, 600, true, {});
    return chapters;
}
// The second entry has size -1, which chapterFile gives for a chapter with no file; offered again
// unchanged, its chapter is still kept.
const std::vector<ChapterFile> kFiles = {{"Text/cap1.xhtml", 1234, 1700000000123456789}, {"Text/cap2.xhtml", -1, 0}};

// Returns nullopt on any refusal, and a refusal of any kind other than NotAPageFile also fails the
// test, so every damaged input below must be refused that way.
std::optional<PageFile> decoded(std::string_view data) {
    PageFile pages;
    const Result result = pagecache::decodePages(data, pages);
    if (result) return pages;
    EXPECT_EQ(result.kind, ResultKind::NotAPageFile);
    return std::nullopt;
}

std::vector<std::optional<pagination::MeasuredChapter>> reusable(const Layout& layout,
                                                                 const std::vector<ChapterFile>& files) {
    // The remembered file is always the one written from kLayout, kFiles and twoChapters(); only
    // the layout and files it is checked against vary, so each test shows which difference drops
    // which chapter.
    std::optional<PageFile> pages = decoded(pagecache::encodePages(kLayout, kFiles, twoChapters()));
    EXPECT_TRUE(pages);
    // When decoding fails, a vector of files.size() empty entries is returned so callers can still
    // index it.
    return pages ? pagecache::stillValid(std::move(*pages), layout, files)
                 : std::vector<std::optional<pagination::MeasuredChapter>>(files.size());
}

}  // namespace

TEST(PageCache, TheFileHoldsTheLayoutAndEveryChapterLittleEndian) {
    pagination::TMyChapterList one;
    // Marked last, so the height 0x0102 is stored as given; the element {0, 1, 7} covers the
    // single unit of "A".
    pagination::addChapter(one, 0x0102, 600, true, {u"A", {{0, 1, 7}}});
    // Values chosen so their bytes are easy to spot: 0x320 = 800 becomes 20 03 00 00, 0x258 = 600
    // becomes 58 02 00 00, and the 64-bit value appears reversed as 08 down to 01.
    const Layout layout{0x320, 0x258, 150, 2, 0x0102030405060708ull};
    // The header is "PAGES" in UTF-16LE (10 bytes), then four 32-bit fields and one 64-bit field
    // (24 bytes); the path's 16-bit length 4 counts the bytes of "a/" in UTF-16LE, size 12345 is
    // 0x3039 over 8 bytes, modified -1 is eight 0xFF bytes, and the text length 2 likewise counts
    // bytes.
    const std::string expected =
        bytes({'P', 0, 'A', 0, 'G', 0, 'E', 0, 'S', 0}) + bytes({0x20, 3, 0, 0, 0x58, 2, 0, 0, 150, 0, 0, 0, 2, 0, 0, 0}) +
        bytes({8, 7, 6, 5, 4, 3, 2, 1}) + bytes({1, 0, 0, 0}) +                       // one chapter
        bytes({4, 0, 'a', 0, '/', 0}) +                                                  // its path
        bytes({0x39, 0x30, 0, 0, 0, 0, 0, 0}) + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
        bytes({2, 1, 0, 0}) +                                                            // height 258
        bytes({2, 0, 0, 0, 'A', 0}) +                                                    // its text
        bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0});                         // one element
    EXPECT_EQ(pagecache::encodePages(layout, {{"a/", 12345, -1}}, one), expected);

    const std::optional<PageFile> back = decoded(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layout, layout);
    ASSERT_EQ(back->chapters.size(), 1u);
    // The decoded chapter pairs the file entry with the measured height and content, equal field
    // for field to what was encoded.
    EXPECT_EQ(back->chapters[0], (pagecache::RememberedChapter{{"a/", 12345, -1}, {0x0102, {u"A", {{0, 1, 7}}}}}));
}

TEST(PageCache, WhatIsWrittenReadsBackAsCounted) {
    const std::optional<PageFile> back = decoded(pagecache::encodePages(kLayout, kFiles, twoChapters()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layout, kLayout);
    ASSERT_EQ(back->chapters.size(), 2u);
    EXPECT_EQ(back->chapters[0].file, kFiles[0]);
    // The height as laid out, not as counted: the last chapter's rule is
    // applied again where the chapter stands now.
    EXPECT_EQ(back->chapters[0].measured, (pagination::MeasuredChapter{900, twoChapters().Get(0).content}));
    EXPECT_EQ(back->chapters[1].measured, pagination::MeasuredChapter{});
    // A count cut short by the closing of the book keeps what was counted.
    pagination::TMyChapterList first = twoChapters();
    // With the last chapter dropped, only one chapter is written although kFiles still names two:
    // the file holds only the chapters counted.
    first.items().pop_back();
    EXPECT_EQ(decoded(pagecache::encodePages(kLayout, kFiles, first))->chapters.size(), 1u);
    // A text longer than a 16-bit length holds.
    pagination::TMyChapterList longText;
    // 70000 'x' units, a NUL and 'y' make 70002 units (140004 bytes), and the element's range
    // 69999–70002 reaches the last unit; the embedded NUL must come back too.
    pagination::addChapter(longText, 10, 600, true, {std::u16string(70000, u'x') + u'\0' + u"y", {{69999, 70002, 5}}});
    EXPECT_EQ(decoded(pagecache::encodePages(kLayout, kFiles, longText))->chapters[0].measured.content,
              longText.Get(0).content);
}

TEST(PageCache, EveryPrefixOfAValidFileIsRefusedWithoutHarm) {
    const std::string full = pagecache::encodePages(kLayout, kFiles, twoChapters());
    // Every length from 0 to one short of the whole file is tried, so a cut inside the header, the
    // layout or any chapter field is refused.
    for (size_t n = 0; n < full.size(); ++n) {
        PageFile pages;
        pages.layout.width = -7;  // left as it is
        // A refusal must not write a partly decoded layout into pages; the -7 set beforehand is
        // checked after each try.
        EXPECT_EQ(pagecache::decodePages(full.substr(0, n), pages).kind, ResultKind::NotAPageFile) << n;
        EXPECT_EQ(pages.layout.width, -7) << n;
    }
    EXPECT_TRUE(decoded(full));
}

TEST(PageCache, DamagedFilesAreRefused) {
    const std::string full = pagecache::encodePages(kLayout, kFiles, twoChapters());
    // 10 bytes of UTF-16 header plus 24 of layout put the 32-bit chapter count at offset 34.
    const size_t count = 10 + 24;                        // after header and layout
    // 34 + 4 count bytes + 2 path-length bytes + 30 bytes for the 15 units of "Text/cap1.xhtml" +
    // 8 for size and 8 for modified time gives 86.
    const size_t firstHeight = count + 4 + 2 + 30 + 16;  // after the first chapter's path and file
    const size_t firstText = firstHeight + 4;
    // The 32-bit text length at 90 and the 20 bytes of the 10-unit text put the element count at
    // 114; each element then takes three 32-bit fields.
    const size_t firstElements = firstText + 4 + 20;
    // Copies the whole file and overwrites values.size() bytes starting at `at`, so the length
    // never changes.
    auto with = [&](size_t at, std::initializer_list<int> values) {
        std::string damaged = full;
        damaged.replace(at, values.size(), bytes(values));
        return damaged;
    };
    // Offset 14 is the layout's second 32-bit field, set to zero; 0x0FFFFFFF and 0x7FFFFFFF are
    // counts and lengths beyond the bytes left; 19 is an odd byte length for UTF-16; firstElements
    // + 8 is the first element's end, set to 11, past the 10-unit text; firstElements + 20 is the
    // second element's end, set to 5, before its start of 6.
    const std::pair<const char*, std::string> cases[] = {
        {"another header", with(0, {'B'})},
        {"a view without height", with(14, {0, 0, 0, 0})},
        {"a negative count", with(count, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"more chapters than bytes", with(count, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"one chapter more than written", with(count, {3, 0, 0, 0})},
        {"a negative height", with(firstHeight, {0, 0, 0, 0x80})},
        {"a text longer than the file", with(firstText, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"a text of an odd length", with(firstText, {19, 0, 0, 0})},
        {"more elements than bytes", with(firstElements, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"an element ending after the text", with(firstElements + 4 + 4, {11, 0, 0, 0})},
        {"an element ending before it starts", with(firstElements + 4 + 12 + 4, {5, 0, 0, 0})},
        {"bytes after the last chapter", full + "x"},
    };
    for (const auto& [what, damaged] : cases) EXPECT_FALSE(decoded(damaged)) << what;
    // The offsets above are those of the file.
    EXPECT_EQ(full.substr(firstElements, 4), bytes({2, 0, 0, 0}));
    EXPECT_EQ(full.substr(firstText, 4), bytes({20, 0, 0, 0}));
}

TEST(PageCache, TheRememberedCountHoldsOnlyForTheSameLayoutAndChapterFiles) {
    // Same layout and files as when written: both chapters come back, the first with its measured
    // height 900 and its content.
    const auto both = reusable(kLayout, kFiles);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], (pagination::MeasuredChapter{900, twoChapters().Get(0).content}));
    EXPECT_TRUE(both[1]);

    auto changed = [](auto change) {
        Layout layout = kLayout;
        change(layout);
        return layout;
    };
    // Width and height are changed on the Layout directly; the rest go through styled and reach
    // the Layout only through layoutFor, and each is expected to drop every chapter.
    const std::pair<const char*, Layout> layouts[] = {
        {"width", changed([](Layout& l) { l.width = 801; })},
        {"height", changed([](Layout& l) { l.height = 599; })},
        {"zoom", styled([](stylesheet::ReaderStyle& s) { s.zoom = 160; })},
        {"scheme", styled([](stylesheet::ReaderStyle& s) { s.color = ColourScheme::Black; })},
        {"typeface", styled([](stylesheet::ReaderStyle& s) { s.appearance.typeface = Typeface::OpenDyslexic; })},
        {"line height", styled([](stylesheet::ReaderStyle& s) { s.appearance.lineHeight = 150; })},
        {"word spacing", styled([](stylesheet::ReaderStyle& s) { s.appearance.wordSpacing = 20; })},
        {"letter spacing", styled([](stylesheet::ReaderStyle& s) { s.appearance.letterSpacing = 10; })},
        {"flush left", styled([](stylesheet::ReaderStyle& s) { s.appearance.justified = false; })},
        {"margins", styled([](stylesheet::ReaderStyle& s) { s.appearance.margins = 0; })},
        {"line length", styled([](stylesheet::ReaderStyle& s) { s.appearance.lineLength = 60; })},
        {"own colours", styled([](stylesheet::ReaderStyle& s) { s.appearance.ownColours = true; })},
        {"high contrast", styled([](stylesheet::ReaderStyle& s) { s.highContrast = ColourPair{0xFFFFFF, 0x000000}; })},
        {"style rules", styled([](stylesheet::ReaderStyle&) {}, "regole!")},
    };
    // A changed layout drops both chapters at once, unlike the changed files below.
    for (const auto& [what, layout] : layouts) {
        const auto none = reusable(layout, kFiles);
        EXPECT_FALSE(none[0] || none[1]) << what;
    }

    auto file = [](auto change) {
        std::vector<ChapterFile> files = kFiles;
        change(files[0]);
        return files;
    };
    // "no file" marks the first chapter's file as absent with size -1, which differs from the
    // remembered 1234; the untouched second entry serves as a control.
    const std::pair<const char*, std::vector<ChapterFile>> files[] = {
        {"size", file([](ChapterFile& f) { ++f.size; })},
        {"time", file([](ChapterFile& f) { ++f.modified; })},
        {"path", file([](ChapterFile& f) { f.href = "Text/cap1.html"; })},
        {"no file", file([](ChapterFile& f) { f.size = -1; })},
    };
    for (const auto& [what, changedFiles] : files) {
        const auto second = reusable(kLayout, changedFiles);
        EXPECT_FALSE(second[0]) << what;
        EXPECT_TRUE(second[1]) << what;  // the other chapter is not counted again
    }
    // A chapter added to the spine is counted; one taken away is forgotten.
    std::vector<ChapterFile> three = kFiles;
    three.push_back({"Text/cap3.xhtml", 10, 10});
    // The result follows the files offered: a third entry with no remembered chapter gives
    // nullopt, and a shorter list gives a shorter result.
    const auto longer = reusable(kLayout, three);
    ASSERT_EQ(longer.size(), 3u);
    EXPECT_TRUE(longer[0] && longer[1]);
    EXPECT_FALSE(longer[2]);
    EXPECT_EQ(reusable(kLayout, {kFiles[0]}).size(), 1u);
}

TEST(PageCache, AFileFromAnotherBookHoldsForNoneOfItsChapters) {
    TestFolder folder;
    const std::string book = folder / "Libro.epub", other = folder / "Altro.epub";
    for (const std::string& b : {book, other}) {
        // cap1 differs in content, and so in size, between the two books; cap2 has the same bytes
        // in both.
        writeFile(fs::path(b) / "OEBPS/Text/cap1.xhtml", b == book ? "<html>uno</html>" : "<html>altro uno</html>");
        writeFile(fs::path(b) / "OEBPS/Text/cap2.xhtml", "<html>due</html>");
    }
    auto filesOf = [](const std::string& b) {
        return std::vector<ChapterFile>{pagecache::chapterFile(b + "/OEBPS/", "Text/cap1.xhtml"),
                                        pagecache::chapterFile(b + "/OEBPS/", "Text/cap2.xhtml")};
    };
    // "<html>uno</html>" is 16 bytes, so size is the file's length in bytes.
    EXPECT_EQ(filesOf(book)[0].size, 16);
    // A chapter with no file is still described, with size -1, and is not refused.
    EXPECT_EQ(pagecache::chapterFile(book + "/OEBPS/", "Text/nessuno.xhtml").size, -1);
    pagecache::writePageFile(other, kLayout, filesOf(other), twoChapters());
    // The page file written for the other book is copied under this book's name, so readPageFile
    // succeeds while the file entries it holds belong to the other book.
    fs::copy_file(pagecache::pageFilePath(other), pagecache::pageFilePath(book));

    PageFile pages;
    ASSERT_TRUE(pagecache::readPageFile(book, pages));
    for (const auto& chapter : pagecache::stillValid(pages, kLayout, filesOf(book))) EXPECT_FALSE(chapter);
    // Its own file holds for it.
    ASSERT_TRUE(pagecache::readPageFile(other, pages));
    for (const auto& chapter : pagecache::stillValid(pages, kLayout, filesOf(other))) EXPECT_TRUE(chapter);
    // A chapter written again is counted again.
    writeFile(fs::path(other) / "OEBPS/Text/cap2.xhtml", "<html>DUE</html>");
    // "DUE" has the same length as "due", so size cannot tell the two versions apart; setting the
    // write time five seconds ahead makes the modification time differ even on a coarse filesystem
    // clock.
    fs::last_write_time(fs::path(other) / "OEBPS/Text/cap2.xhtml", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    // pages still holds what was read before the rewrite, so only cap2's entry stops matching.
    const auto afterWrite = pagecache::stillValid(pages, kLayout, filesOf(other));
    EXPECT_TRUE(afterWrite[0]);
    EXPECT_FALSE(afterWrite[1]);
}

TEST(PageCache, AMissingOrDamagedFileIsToldApartAndLeavesThePagesAlone) {
    TestFolder folder;
    const std::string book = folder / "Libro.epub";
    fs::create_directories(book);
    PageFile pages;
    pages.layout.width = -7;
    // With no page file the result is Missing, a different kind from the damaged case below; the
    // width of -7 is checked after both reads.
    EXPECT_EQ(pagecache::readPageFile(book, pages).kind, ResultKind::Missing);
    // 60 bytes stop inside the first chapter's path, which occupies bytes 40 to 69.
    writeFile(pagecache::pageFilePath(book), pagecache::encodePages(kLayout, kFiles, twoChapters()).substr(0, 60));
    const Result damaged = pagecache::readPageFile(book, pages);
    EXPECT_EQ(damaged.kind, ResultKind::NotAPageFile);
    // The result names the file that was read: pages.bin directly inside the book folder.
    EXPECT_EQ(damaged.subject, book + "/pages.bin");
    EXPECT_EQ(pages.layout.width, -7);
    // Written again whole, over the damaged one.
    pagecache::writePageFile(book, kLayout, kFiles, twoChapters());
    // The rewritten file reads back whole, with both chapters.
    EXPECT_TRUE(pagecache::readPageFile(book, pages));
    EXPECT_EQ(pages.chapters.size(), 2u);
    // Nothing but the file is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(book)) ++entries;
    EXPECT_EQ(entries, 1);
}
