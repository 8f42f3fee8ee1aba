// The recorded voice's documents: clock values, the package's media
// overlays, the SMIL reader, the clips kept of a damaged overlay, and the
// skipping and escaping of structures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books.h"
#include "epub/package.h"
#include "epub/smilclock.h"
#include "speech/overlay.h"
#include "testfolder.h"

namespace {

using epub::Nanoseconds;
using overlay::Clip;
using overlay::Overlay;
using overlay::Structure;

// Milliseconds as Nanoseconds, so the expected times read in the units the cases are written in.
constexpr Nanoseconds ms(long long n) { return Nanoseconds(n * 1'000'000); }

// parseClockValue takes full and partial clock values, hours past 99 included, and timecounts in
// h, min, s, ms or no unit, which means seconds; white space around is trimmed. Fraction digits
// past the ninth are dropped, not rounded, so 0.0000000019 gives 1 ns. Refused are signs, a point
// with no digit on one side, a space before the unit, unknown units, minutes or seconds of 60, a
// one-digit minutes field, four fields, a comma, and hours as large as 100001h or 100000:00:01.
TEST(ClockValue, EveryFormOfSmilReadsAsItsTime) {
    const std::pair<const char*, std::optional<Nanoseconds>> cases[] = {
        {"0:00:01.500", ms(1500)},
        {"00:01", ms(1000)},
        {"02:30.25", ms(150'250)},
        {"1:02:03", ms(3'723'000)},
        {"124:59:36", ms((124LL * 3600 + 59 * 60 + 36) * 1000)},
        {"1.5s", ms(1500)},
        {"1500ms", ms(1500)},
        {"1.5h", ms(5'400'000)},
        {"2min", ms(120'000)},
        {"3", ms(3000)},
        {"0.25", ms(250)},
        {"  12.5s\n", ms(12'500)},
        {"0.000000001", Nanoseconds(1)},
        {"0.0000000019", Nanoseconds(1)},  // past the ninth digit, dropped
        {"0", ms(0)},
        {"", std::nullopt},
        {"s", std::nullopt},
        {"1.s", std::nullopt},
        {".5s", std::nullopt},
        {"-1s", std::nullopt},
        {"+1s", std::nullopt},
        {"1 s", std::nullopt},
        {"1.5sec", std::nullopt},
        {"1d", std::nullopt},
        {"00:60", std::nullopt},
        {"60:00", std::nullopt},
        {"0:1:02", std::nullopt},
        {"1:02", std::nullopt},
        {"0:00:01:00", std::nullopt},
        {"00:01.", std::nullopt},
        {"0:00:01,5", std::nullopt},
        {"100001h", std::nullopt},
        {"999999999999h", std::nullopt},
        {"100000:00:01", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(epub::parseClockValue(text), expected) << '"' << text << '"';
}

// manifestAndMeta holds the metadata, a "|", then the manifest items; overlayOf maps a chapter's
// href to its SMIL href.
struct PackageCase {
    const char* what;
    std::string manifestAndMeta;  // metadata first, then "|", then manifest
    std::map<std::string, std::string, std::less<>> overlayOf;
    std::string activeClass;
    std::optional<Nanoseconds> duration;
};

// A chapter's media-overlay names a manifest id, and only the id of a SMIL item gives a mapping,
// wherever that item is listed. The duration comes only from a media:duration meta without
// refines, 0:32:29.5 being (32 × 60 + 29.5) × 1000 = 1,949,500 ms, and one that is no clock value
// gives none. The active class is trimmed with inner runs of white space made one space, an empty
// meta gives an empty class, and opf: prefixes read like plain names.
TEST(MediaOverlays, ThePackageNamesEachChaptersOverlayAndTheActiveClass) {
    const std::string smil1 = "<item id=\"s1\" href=\"Audio/c1.smil\" media-type=\"application/smil+xml\"/>";
    const PackageCase cases[] = {
        {"overlay named after its chapter",
         "<meta property=\"media:active-class\">-epub-media-overlay-active</meta>"
         "<meta property=\"media:duration\">0:32:29.5</meta>"
         "<meta property=\"media:duration\" refines=\"#s1\">0:10:00</meta>|"
         "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"s1\"/>" + smil1,
         {{"Text/c1.xhtml", "Audio/c1.smil"}}, "-epub-media-overlay-active", ms(1'949'500)},
        {"overlay listed before its chapter, duration of a chapter only",
         "<meta refines=\"#s1\" property=\"media:duration\">0:10:00</meta>|" + smil1 +
             "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"s1\"/>",
         {{"Text/c1.xhtml", "Audio/c1.smil"}}, "", std::nullopt},
        {"an overlay id of no SMIL item, and of none at all",
         "<meta property=\"media:active-class\">  spaced   class </meta>|"
         "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"c2\"/>"
         "<item id=\"c2\" href=\"Text/c2.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"none\"/>",
         {}, "spaced class", std::nullopt},
        {"a duration that is no clock value, a meta with no text",
         "<meta property=\"media:duration\">mezz'ora</meta><meta property=\"media:active-class\"/>|" + smil1,
         {}, "", std::nullopt},
        {"opf: prefixes",
         "<opf:meta property=\"media:active-class\">attivo</opf:meta>|"
         "<opf:item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"s1\"/>" + smil1,
         {{"c1.xhtml", "Audio/c1.smil"}}, "attivo", std::nullopt},
    };
    for (const PackageCase& c : cases) {
        // Splits at the first "|" and wraps the two halves in a version 3.0 package.
        const size_t bar = c.manifestAndMeta.find('|');
        const std::string opf = "<package version=\"3.0\"><metadata>" + c.manifestAndMeta.substr(0, bar) +
                                "</metadata><manifest>" + c.manifestAndMeta.substr(bar + 1) + "</manifest></package>";
        epub::TXmlParser parser;
        parser.LoadFromBuffer(opf);
        const epub::MediaOverlays found = epub::readMediaOverlays(parser);
        EXPECT_EQ(found.overlayOf, c.overlayOf) << c.what;
        EXPECT_EQ(found.activeClass, c.activeClass) << c.what;
        EXPECT_EQ(found.duration, c.duration) << c.what;
    }
}

// Reads SMIL text as the overlay at smilHref, whose folder its sources are resolved against.
Overlay read(const std::string& smil, const std::string& smilHref = "Audio/c1.smil") {
    epub::TXmlParser parser;
    parser.LoadFromBuffer(smil);
    return overlay::readOverlay(parser, smilHref);
}

// Takes the element first and defaults to chapter c1's files, though the Clip it builds lists
// document, element, audio, begin, end, type and structure in that order.
Clip clip(std::string element, Nanoseconds begin, std::optional<Nanoseconds> end, int structure = 0,
          std::string type = {}, std::string audio = "Audio/c1.mp3", std::string document = "Text/c1.xhtml") {
    return Clip{std::move(document), std::move(element), std::move(audio), begin, end, std::move(type), structure};
}

// Structures are numbered as their seq opens, 0 being the body with parent -1; a clip carries its
// innermost seq, so the row's cells carry 2 and pars outside any seq carry 0. The type given to a
// par becomes the clip's type, a missing clipEnd leaves the end open, and "./c1.mp3" and
// "../Audio/c1.mp3" both resolve against Audio/ to Audio/c1.mp3.
TEST(SmilReader, ParsAreFlattenedInReadingOrderWithTheirStructures) {
    const std::string smil = fixture::smilDocument(
        fixture::smilPar("../Text/c1.xhtml#h1", "c1.mp3", "0:00:00.000", "0:00:01.500") +
        "<seq epub:type=\"table\" epub:textref=\"../Text/c1.xhtml#t\">\n"
        "  <seq epub:type=\"table-row\">\n" +
        fixture::smilPar("../Text/c1.xhtml#r1c1", "c1.mp3", "1.5s", "2500ms") +
        fixture::smilPar("../Text/c1.xhtml#r1c2", "c1.mp3", "00:02.5", "3") +
        "  </seq>\n"
        "</seq>\n" +
        fixture::smilPar("../Text/c1.xhtml#pg5", "./c1.mp3", "3s", "3.5s", "pagebreak") +
        fixture::smilPar("../Text/c1.xhtml#last", "../Audio/c1.mp3", "3.5s", ""));
    const Overlay o = read(smil);
    EXPECT_EQ(o.structures, (std::vector<Structure>{{"", -1}, {"table", 0}, {"table-row", 1}}));
    EXPECT_EQ(o.clips, (std::vector<Clip>{
                           clip("h1", ms(0), ms(1500)),
                           clip("r1c1", ms(1500), ms(2500), 2),
                           clip("r1c2", ms(2500), ms(3000), 2),
                           clip("pg5", ms(3000), ms(3500), 0, "pagebreak"),
                           clip("last", ms(3500), std::nullopt),  // runs to the end of the file
                       }));
}

// The text src's fragment becomes the element with escapes decoded, "p%201" giving "p 1", while
// the audio keeps its escapes; a src with no fragment gives an empty element, and paths resolve
// against the overlay's folder, so "./../x/c1.mp3" from a/b/ gives a/x/c1.mp3.
TEST(SmilReader, SourcesAreTakenRelativeToTheOverlay) {
    struct Case {
        std::string smilHref, textSrc, audioSrc;
        std::string document, element, audio;
    };
    const Case cases[] = {
        {"Audio/c1.smil", "../Text/c1.xhtml#p1", "c1.mp3", "Text/c1.xhtml", "p1", "Audio/c1.mp3"},
        {"c1.smil", "Text/c1.xhtml#p%201", "Audio/c%201.mp3", "Text/c1.xhtml", "p 1", "Audio/c%201.mp3"},
        {"a/b/c1.smil", "../../c1.xhtml", "./../x/c1.mp3", "c1.xhtml", "", "a/x/c1.mp3"},
    };
    for (const Case& c : cases) {
        const Overlay o = read(fixture::smilDocument(fixture::smilPar(c.textSrc, c.audioSrc, "0", "1")), c.smilHref);
        ASSERT_EQ(o.clips.size(), 1u) << c.textSrc;
        EXPECT_EQ(o.clips[0].document, c.document) << c.textSrc;
        EXPECT_EQ(o.clips[0].element, c.element) << c.textSrc;
        EXPECT_EQ(o.clips[0].audio, c.audio) << c.textSrc;
    }
}

// Each damaged par sits between two good ones; it is dropped alone and both neighbours are kept.
TEST(SmilReader, DamagedParsAreLeftOutOneByOne) {
    const std::pair<const char*, std::string> damaged[] = {
        {"times backwards", fixture::smilPar("c1.xhtml#x", "c1.mp3", "5s", "4s")},
        {"empty clip", fixture::smilPar("c1.xhtml#x", "c1.mp3", "5s", "5s")},
        {"clipBegin no clock value", fixture::smilPar("c1.xhtml#x", "c1.mp3", "cinque", "6s")},
        {"clipEnd no clock value", fixture::smilPar("c1.xhtml#x", "c1.mp3", "5s", "6 s")},
        {"remote audio", fixture::smilPar("c1.xhtml#x", "http://example.org/c1.mp3", "0", "1")},
        {"absolute audio", fixture::smilPar("c1.xhtml#x", "/c1.mp3", "0", "1")},
        {"no audio src", "<par><text src=\"c1.xhtml#x\"/><audio clipBegin=\"0\" clipEnd=\"1\"/></par>"},
        {"no text", "<par><audio src=\"c1.mp3\" clipBegin=\"0\" clipEnd=\"1\"/></par>"},
        {"no audio", "<par><text src=\"c1.xhtml#x\"/></par>"},
        {"text with no src", "<par><text/><audio src=\"c1.mp3\"/></par>"},
    };
    const std::string good = fixture::smilPar("c1.xhtml#ok", "c1.mp3", "0", "1");
    for (const auto& [what, par] : damaged) {
        const Overlay o = read(fixture::smilDocument(good + par + good), "c1.smil");
        ASSERT_EQ(o.clips.size(), 2u) << what;
        EXPECT_EQ(o.clips[0].element, "ok") << what;
        EXPECT_EQ(o.clips[1].element, "ok") << what;
    }
}

// Malformed nesting must still give the listed clips, every clip's structure a valid index, and
// every structure's parent below its own index, so walking up from any structure ends at the root.
TEST(SmilReader, BrokenNestingNeverLosesTheClipsOrLoops) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        // A par left open ends where the next begins; a seq never closed
        // ends with the body.
        {"<smil><body><seq epub:type=\"list\"><par><text src=\"c.xhtml#a\"/><audio src=\"a.mp3\"/>"
         "<par><text src=\"c.xhtml#b\"/><audio src=\"a.mp3\"/></par></body>"
         "<body><par><text src=\"c.xhtml#after\"/><audio src=\"a.mp3\"/></par></body></smil>",
         {"a", "b"}},
        {"<smil><body></seq></seq><par><text src=\"c.xhtml#a\"/><audio src=\"a.mp3\"/></par>", {"a"}},
        {"<smil><par><text src=\"c.xhtml#outside\"/><audio src=\"a.mp3\"/></par><body/>"
         "<par><text src=\"c.xhtml#later\"/><audio src=\"a.mp3\"/></par></smil>",
         {}},
        {"<smil><body><par><text src=\"c.xhtml#a\"/><text src=\"c.xhtml#b\"/><audio src=\"a.mp3\"/>"
         "<audio src=\"b.mp3\"/></par>",
         {"a"}},
        {"", {}},
    };
    // Stray closing tags are passed over, only the first body is read, pars outside it or after an
    // empty body give nothing, and a par's first text and first audio are used.
    for (const auto& [smil, elements] : cases) {
        const Overlay o = read(smil, "c.smil");
        std::vector<std::string> found;
        for (const Clip& c : o.clips) {
            found.push_back(c.element);
            EXPECT_LT(c.structure, static_cast<int>(o.structures.size()));
        }
        EXPECT_EQ(found, elements) << smil;
        for (size_t s = 0; s < o.structures.size(); ++s) EXPECT_LT(o.structures[s].parent, static_cast<int>(s));
    }
}

// A figure seq is wrapped around the fixture chapter's pars, so prefixes also cut inside an open
// structure.
TEST(SmilReader, EveryPrefixOfAnOverlayIsReadSafely) {
    const fixture::Book book = fixture::narratedBook(1, 6, 500);
    std::string smil = book.chapters[0].overlay;
    smil.insert(smil.find("<par"), "<seq epub:type=\"figure\">");
    smil.insert(smil.rfind("</body>"), "</seq>");
    // The whole overlay reads as six clips; every prefix must give no more, with each structure
    // index in range.
    const size_t whole = read(smil).clips.size();
    EXPECT_EQ(whole, 6u);
    for (size_t n = 0; n <= smil.size(); ++n) {
        const Overlay o = read(smil.substr(0, n));
        EXPECT_LE(o.clips.size(), whole) << n;
        for (const Clip& c : o.clips) EXPECT_LT(c.structure, static_cast<int>(o.structures.size())) << n;
    }
}

TEST(ChapterOverlay, ClipsNamingAMissingElementOrAudioFileAreSkipped) {
    TestFolder home;
    const std::string bookFolder = home / "Libro.epub";
    const std::string package = bookFolder + "/OEBPS/";
    writeFile(package + "Text/c1.xhtml", fixture::chapterDocument(
                                             "C1", "<h1 id=\"h\">Titolo</h1><p id=\"p1\">Uno</p><p id=\"p 2\">Due</p>"));
    writeFile(package + "Audio/c1.wav", fixture::wavFile(10));
    writeFile(package + "Audio/c 2.wav", fixture::wavFile(10));
    writeFile(bookFolder + "/outside.wav", fixture::wavFile(10));
    writeFile(home / "beyond.wav", fixture::wavFile(10));
    const std::string smil = fixture::smilDocument(
        fixture::smilPar("../Text/c1.xhtml#h", "c1.wav", "0", "1") +
        fixture::smilPar("../Text/c1.xhtml#missing", "c1.wav", "1", "2") +
        fixture::smilPar("../Text/c1.xhtml#p1", "absent.wav", "2", "3") +
        fixture::smilPar("../Text/c2.xhtml#p1", "c1.wav", "3", "4") +  // another chapter's element
        fixture::smilPar("../Text/c1.xhtml#p%202", "c%202.wav", "4", "5") +
        fixture::smilPar("../Text/c1.xhtml", "../../outside.wav", "0", "1") +
        fixture::smilPar("../Text/c1.xhtml", "../../../beyond.wav", "0", "1") +
        fixture::smilPar("./../Text/c1.xhtml#p1", "../Audio/c1.wav", "5", ""));
    writeFile(package + "Audio/c1.smil", smil);
    const auto o = overlay::loadChapterOverlay(bookFolder, package, "Text/c1.xhtml", "Audio/c1.smil");
    ASSERT_TRUE(o);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const Clip& c : o->clips) kept.emplace_back(c.element, c.audio);
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{
                        {"h", "Audio/c1.wav"}, {"p 2", "Audio/c%202.wav"}, {"", "../outside.wav"}, {"p1", "Audio/c1.wav"}}));
    // audioFilePath decodes the escapes and joins the result to the package folder, giving the
    // file on disk.
    EXPECT_EQ(overlay::audioFilePath(package, "Audio/c%202.wav"), package + "Audio/c 2.wav");

    // With nothing left to play, the chapter has no recorded voice.
    const std::pair<const char*, std::string> unplayable[] = {
        {"every clip damaged", fixture::smilDocument(fixture::smilPar("../Text/c1.xhtml#nope", "c1.wav", "0", "1"))},
        {"not SMIL at all", "<html><body><p>testo</p></body></html>"},
        {"empty file", ""},
    };
    // An overlay with no clip left, a file that is not SMIL, an empty file and, below, a missing
    // file all give an empty result.
    for (const auto& [what, bytes] : unplayable) {
        writeFile(package + "Audio/c1.smil", bytes);
        EXPECT_FALSE(overlay::loadChapterOverlay(bookFolder, package, "Text/c1.xhtml", "Audio/c1.smil")) << what;
    }
    EXPECT_FALSE(overlay::loadChapterOverlay(bookFolder, package, "Text/c1.xhtml", "Audio/none.smil"));
}

// A chapter of the shape of a real one: a heading, a paragraph with a page
// number, a table with a note in it, a list, a figure with a list inside,
// a footnote, and the last paragraph.
Overlay treeOfStructures() {
    // Parents precede children; only the row and the list inside the figure hang from something
    // other than the body.
    Overlay o;
    o.structures = {{"", -1},          // 0 body
                    {"table", 0},      // 1
                    {"table-row", 1},  // 2
                    {"list", 0},       // 3
                    {"figure", 0},     // 4
                    {"list", 4},       // 5 inside the figure
                    {"footnote", 0},   // 6
                    {"table", 0}};     // 7 a second table right after
    // Each clip id with the structure it sits in; every clip spans 0 to 1 ms, since only order and
    // structure matter here.
    const std::pair<const char*, int> parts[] = {
        {"h1", 0},  {"p1", 0},   {"pg", 0},   {"r1", 2},   {"note-in-table", 2}, {"r2", 2},
        {"li1", 3}, {"li2", 3},  {"cap", 4},  {"fli1", 5}, {"fli2", 5},          {"fn", 6},
        {"t2", 7},  {"end", 0},
    };
    for (const auto& [id, structure] : parts) {
        // Only pg and note-in-table get a clip type; fn counts as a note through its footnote
        // structure instead.
        std::string type = std::string(id) == "pg" ? "pagebreak" : std::string(id) == "note-in-table" ? "note" : "";
        o.clips.push_back(clip(id, ms(0), ms(1), structure, type));
    }
    return o;
}

// Index of the first clip with that element, or -1 when none has it.
int indexOf(const Overlay& o, const std::string& id) {
    for (size_t i = 0; i < o.clips.size(); ++i)
        if (o.clips[i].element == id) return static_cast<int>(i);
    return -1;
}

// Skipping's first field reads page numbers and its second notes. With both off, the pagebreak
// clip, the note clip in the table and the whole footnote are left out; each turned on brings back
// only its own clips. playableFrom returns the first audible clip at or after the index, or with
// false the last at or before it, so walking either way must give the same list.
TEST(Structures, PageNumbersAndNotesAreSkippedAsTheSettingsSay) {
    const Overlay o = treeOfStructures();
    struct Case {
        overlay::Skipping skipping;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {{false, false}, {"h1", "p1", "r1", "r2", "li1", "li2", "cap", "fli1", "fli2", "t2", "end"}},
        {{true, false}, {"h1", "p1", "pg", "r1", "r2", "li1", "li2", "cap", "fli1", "fli2", "t2", "end"}},
        {{false, true}, {"h1", "p1", "r1", "note-in-table", "r2", "li1", "li2", "cap", "fli1", "fli2", "fn", "t2", "end"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> forward, backward;
        for (int i = overlay::playableFrom(o, 0, c.skipping); i >= 0; i = overlay::playableFrom(o, i + 1, c.skipping))
            forward.push_back(o.clips[static_cast<size_t>(i)].element);
        const int last = static_cast<int>(o.clips.size()) - 1;
        for (int i = overlay::playableFrom(o, last, c.skipping, false); i >= 0;
             i = overlay::playableFrom(o, i - 1, c.skipping, false))
            backward.insert(backward.begin(), o.clips[static_cast<size_t>(i)].element);
        EXPECT_EQ(forward, c.heard) << c.skipping.readPageNumbers << c.skipping.readNotes;
        EXPECT_EQ(backward, c.heard) << c.skipping.readPageNumbers << c.skipping.readNotes;
    }
    // Past either end there is nothing to play, so both give -1.
    EXPECT_EQ(overlay::playableFrom(o, static_cast<int>(o.clips.size()), {}), -1);
    EXPECT_EQ(overlay::playableFrom(o, -1, {}, false), -1);
}

// escapeTarget gives the first playable clip after the innermost table, list or figure holding the
// clip, -1 when the chapter has none left, and nothing when the clip is in none of them. A
// table-row is not left on its own, so r1 leaves the whole table, and a footnote is not left
// either, so fn gives nothing.
TEST(Structures, EscapingLeavesTheInnermostTableListOrFigure) {
    const Overlay o = treeOfStructures();
    struct Case {
        const char* from;
        overlay::Skipping skipping;
        std::optional<std::string> to;  // nothing: no structure to leave; "": the chapter ends
    };
    const Case cases[] = {
        {"h1", {}, std::nullopt},
        {"p1", {}, std::nullopt},
        {"r1", {}, "li1"},                  // out of the table, not only its row
        {"r2", {}, "li1"},
        {"note-in-table", {true, true}, "li1"},
        {"li1", {}, "cap"},
        {"cap", {}, "t2"},                  // the footnote after the figure is skipped
        {"cap", {false, true}, "fn"},
        {"fli1", {}, "t2"},                 // out of the list inside the figure, past the skipped note
        {"fli2", {false, true}, "fn"},
        {"fn", {false, true}, std::nullopt},
        {"t2", {}, "end"},
    };
    for (const Case& c : cases) {
        const std::optional<int> target = overlay::escapeTarget(o, indexOf(o, c.from), c.skipping);
        std::optional<std::string> to;
        // A negative target maps to "", the chapter's end, and any other to its clip's element.
        if (target) to = *target < 0 ? std::string() : o.clips[static_cast<size_t>(*target)].element;
        EXPECT_EQ(to, c.to) << c.from;
    }
    // Cut after li2, the list ends the chapter, so leaving it finds no clip and gives -1.
    Overlay endsInList = o;
    endsInList.clips.resize(static_cast<size_t>(indexOf(o, "li2")) + 1);
    EXPECT_EQ(overlay::escapeTarget(endsInList, indexOf(o, "li1"), {}), -1);
    // An index of -1 lies in no structure and gives nothing.
    EXPECT_EQ(overlay::escapeTarget(o, -1, {}), std::nullopt);
}

}  // namespace
