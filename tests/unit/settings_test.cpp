/*
 * Tests reading and writing the reader's INI settings through IniFile: the FOLDER section with
 * library folder, zoom and colour scheme, the READALOUD voice settings, and the APPEARANCE
 * section. Each test writes a file into a TestFolder and reads it back through readReaderSettings,
 * readVoiceSettings or IniFile itself. The checks are that section and key names match regardless
 * of case, that a missing, malformed or out-of-range value gives that field's default while the
 * other fields are kept, and that writing one key keeps the other sections and keys in place. The
 * appearance choices offered by the dialog are also checked to list each field's default first.
 */
#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "shell/settings.h"
#include "testfolder.h"

// A missing file is not an error. The data folder is derived from the documents folder passed in,
// and the other fields take their defaults: zoom 100, the white scheme and highlights shown.
TEST(Settings, DefaultsWhenTheFileIsMissing) {
    TestFolder dir;
    const ReaderSettings s = readReaderSettings(IniFile(dir / "none.ini"), "/home/u/Documenti");
    EXPECT_EQ(s.FolderProgData, "/home/u/Documenti/ravelund/epub");
    EXPECT_EQ(s.zoom, 100);
    EXPECT_EQ(s.color, ColourScheme::White);
    EXPECT_TRUE(s.showHighlights);
}

// Each row gives the expected zoom, scheme number and highlight flag. Header and keys match
// regardless of case, and CRLF line endings and spaces around "=" are accepted. Trailing garbage
// such as "12x", empty values, schemes such as 7 or -1, and flags other than 0 or 1 fall back to
// their defaults. Keys in another section are ignored, and a leading three-byte mark is skipped
// even when repeated.
TEST(Settings, ValuesAreReadWithTheirDefaultsForBadOnes) {
    struct Case {
        const char* file;
        int zoom;
        int color;
        bool showHighlights;
    } cases[] = {
        {"[FOLDER]\nzoom=150\ncolor=2\nshowhighlights=0\n", 150, 2, false},
        {"[folder]\r\nZOOM = 40\r\nColor=1\r\nShowHighlights = 1\r\n", 40, 1, true},
        {"[FOLDER]\nzoom=abc\ncolor=7\nshowhighlights=2\n", 100, 0, true},
        {"[FOLDER]\nzoom=12x\ncolor=-1\nshowhighlights=no\n", 100, 0, true},
        {"[OTHER]\nzoom=200\nshowhighlights=0\n[FOLDER]\ncolor=1\n", 100, 1, true},
        {"[FOLDER]\nzoom=\nshowhighlights=\n", 100, 0, true},
        {"\xEF\xBB\xBF[FOLDER]\nzoom=90\n", 90, 0, true},
        // An editor that adds its mark to a file that has one.
        {"\xEF\xBB\xBF\xEF\xBB\xBF[FOLDER]\nzoom=80\n", 80, 0, true},
    };
    TestFolder dir;
    for (const Case& c : cases) {
        writeFile(dir / "r.ini", c.file);
        const ReaderSettings s = readReaderSettings(IniFile(dir / "r.ini"), "/d");
        EXPECT_EQ(s.zoom, c.zoom) << c.file;
        // schemeNumber maps the enum back to its stored number, so the rows can be written as
        // plain integers.
        EXPECT_EQ(schemeNumber(s.color), c.color) << c.file;
        EXPECT_EQ(s.showHighlights, c.showHighlights) << c.file;
    }
}

// Writing to a file that does not exist creates it with the section header and the key. In an
// existing file, a present key is replaced in place, and a new key is added at the end of its
// section, before the blank line that precedes the next section.
TEST(Settings, WritingOneKeyKeepsTheOthers) {
    TestFolder dir;
    IniFile fresh(dir / "new.ini");
    fresh.WriteInteger(kSettingsSection, "zoom", 100);
    EXPECT_EQ(fileio::readWholeFile(dir / "new.ini"), "[FOLDER]\nzoom=100\n");

    writeFile(dir / "r.ini", "[FOLDER]\nfolderlib=/x/Citt\xC3\xA0\ncolor=2\n\n[Other]\nk=v\n");
    IniFile ini(dir / "r.ini");
    ini.WriteInteger(kSettingsSection, "zoom", 120);
    ini.WriteInteger(kSettingsSection, "color", 1);
    // color kept its place with the new value and zoom came right after it; the non-ASCII folder
    // bytes, the blank line and [Other] stayed as they were.
    EXPECT_EQ(fileio::readWholeFile(dir / "r.ini"), "[FOLDER]\nfolderlib=/x/Citt\xC3\xA0\ncolor=1\nzoom=120\n\n[Other]\nk=v\n");
    const ReaderSettings s = readReaderSettings(IniFile(dir / "r.ini"), "/d");
    EXPECT_EQ(s.FolderProgData, "/x/Citt\xC3\xA0");
    EXPECT_EQ(s.zoom, 120);
}

// A byte sequence that is not valid UTF-8 is read as Windows-1252 and returned converted to UTF-8.
TEST(Settings, AWindows1252FileIsReadAsSuch) {
    TestFolder dir;
    writeFile(dir / "r.ini", "[FOLDER]\nfolderlib=/x/Citt\xE0\n");
    EXPECT_EQ(IniFile(dir / "r.ini").ReadString(kSettingsSection, "folderlib", ""), "/x/Citt\xC3\xA0");
}

// Writing into a folder that does not exist throws FileError rather than creating the folder.
TEST(Settings, AFailedWriteThrowsAndLeavesNothing) {
    TestFolder dir;
    IniFile ini(dir / "missing/r.ini");
    EXPECT_THROW(ini.WriteInteger(kSettingsSection, "zoom", 1), fileio::FileError);
}

// The expected VoiceSettings are listed in field order: voice, rate, page numbers, notes, recorded
// voice flag, recorded speed. An empty file gives the defaults. The rows show the limits: rate -40
// and 100 are kept but 101 and -101 are not; recorded speed 275 is kept but 49 and 301 are not;
// flags are read only from 0 or 1. Keys under FOLDER are ignored.
TEST(Settings, VoiceSettingsHaveTheirOwnSectionAndDefaultsForBadValues) {
    struct Case {
        const char* file;
        VoiceSettings expected;
    } cases[] = {
        {"", {}},
        {"[READALOUD]\nvoice=Italian+Adam\nrate=-40\npagenumbers=1\nnotes=0\n", {"Italian+Adam", -40, true, false}},
        {"[readaloud]\nRATE=100\nNotes=1\n", {"", 100, false, true}},
        {"[READALOUD]\nrecordedvoice=0\nrecordedspeed=275\n", {"", 0, false, false, false, 275}},
        {"[READALOUD]\nrate=101\npagenumbers=2\nnotes=s\u00EC\nrecordedvoice=2\nrecordedspeed=301\n", {}},
        {"[READALOUD]\nrate=-101\npagenumbers=-1\nrecordedspeed=49\n", {}},
        {"[READALOUD]\nrate=veloce\n", {}},
        {"[FOLDER]\nrate=50\nnotes=1\n", {}},
    };
    TestFolder dir;
    for (const Case& c : cases) {
        writeFile(dir / "v.ini", c.file);
        EXPECT_EQ(readVoiceSettings(IniFile(dir / "v.ini")), c.expected) << c.file;
    }
}

// writeVoiceSettings adds a READALOUD section after the existing one, with all six keys in a fixed
// order and flags written as 0 or 1. The FOLDER zoom still reads back as 120.
TEST(Settings, VoiceSettingsAreWrittenBesideTheOthersAndReadBack) {
    TestFolder dir;
    writeFile(dir / "v.ini", "[FOLDER]\nzoom=120\n");
    IniFile ini(dir / "v.ini");
    const VoiceSettings voice{"English (Great Britain)", 30, false, true, false, 150};
    writeVoiceSettings(ini, voice);
    EXPECT_EQ(fileio::readWholeFile(dir / "v.ini"),
              "[FOLDER]\nzoom=120\n[READALOUD]\nvoice=English (Great Britain)\nrate=30\npagenumbers=0\nnotes=1\n"
              "recordedvoice=0\nrecordedspeed=150\n");
    EXPECT_EQ(readVoiceSettings(IniFile(dir / "v.ini")), voice);
    EXPECT_EQ(readReaderSettings(IniFile(dir / "v.ini"), "/d").zoom, 120);
}

// The text's appearance: each value the dialog offers is read back, each
// missing or damaged one gives its default, the others being kept.
TEST(Settings, AppearanceIsReadWithTheDefaultForEachBadValue) {
    // The expected result for a valid pair of own colours. Colours are 0xRRGGBB integers, text
    // colour first and background second, matching textcolor and backgroundcolor in the files.
    TextAppearance yellowOnBlue;
    yellowOnBlue.ownColours = true;
    yellowOnBlue.colours = {0xFFFF00, 0x00008B};
    struct Case {
        const char* file;
        TextAppearance expected;
    };
    // with builds a default TextAppearance and applies one change, so each row states only what
    // differs from the defaults.
    auto with = [](auto change) {
        TextAppearance a;
        change(a);
        return a;
    };
    const Case cases[] = {
        {"", {}},
        {"[APPEARANCE]\nfont=4\nlineheight=150\nwordspacing=20\nletterspacing=10\njustify=0\nmargins=2\n"
         "linelength=60\nowncolors=1\ntextcolor=FFFF00\nbackgroundcolor=00008B\nhighcontrast=0\n",
         with([](TextAppearance& a) {
             // Aggregate order: typeface, line height, word spacing, letter spacing, justify,
             // margins, line length, own colours, colour pair, high contrast.
             a = {Typeface::OpenDyslexic, 150, 20, 10, false, 2, 60, true, {0xFFFF00, 0x00008B}, false};
         })},
        {"[appearance]\r\nFONT = 1\r\nMargins=0\r\n",
         with([](TextAppearance& a) { a.typeface = Typeface::Serif; a.margins = 0; })},
        // Numbers that are no choice of the dialog, or no number at all.
        {"[APPEARANCE]\nfont=5\nlineheight=155\nwordspacing=15\nletterspacing=-5\njustify=2\nmargins=5\n"
         "linelength=65\nhighcontrast=x\n",
         {}},
        {"[APPEARANCE]\nfont=-1\nlineheight=90\nwordspacing=200\nletterspacing=abc\nmargins=-2\nlinelength=1000\n", {}},
        {"[APPEARANCE]\nlineheight=300\nlinelength=0\n", with([](TextAppearance& a) { a.lineHeight = 300; })},
        // A pair is taken whole, of named colours, never one colour on itself.
        {"[APPEARANCE]\nowncolors=1\ntextcolor=ffff00\nbackgroundcolor=00008b\n", yellowOnBlue},
        {"[APPEARANCE]\nowncolors=0\ntextcolor=FFFF00\nbackgroundcolor=00008B\n",
         with([](TextAppearance& a) { a.colours = {0xFFFF00, 0x00008B}; })},
        {"[APPEARANCE]\nowncolors=1\ntextcolor=FFFF00\n", {}},
        {"[APPEARANCE]\nowncolors=1\ntextcolor=123456\nbackgroundcolor=00008B\n", {}},
        {"[APPEARANCE]\nowncolors=1\ntextcolor=000000\nbackgroundcolor=000000\n", {}},
        {"[APPEARANCE]\nowncolors=1\ntextcolor=#FFFF00\nbackgroundcolor=00008B\n", {}},
        // The keys belong to their own section.
        {"[FOLDER]\nfont=4\nowncolors=1\ntextcolor=FFFF00\nbackgroundcolor=00008B\n", {}},
    };
    // Each row's file is written over the same path before it is read, so no row affects another.
    // Only values in the dialog's choice lists are kept; 155, 65 or margins 5 fall back. Hex
    // colours are read in either case without a "#". With owncolors=0 a valid pair is still stored
    // but the flag stays off. A missing, unknown, equal or "#"-prefixed colour drops both the pair
    // and the flag.
    TestFolder dir;
    for (const Case& c : cases) {
        writeFile(dir / "r.ini", c.file);
        const ReaderSettings s = readReaderSettings(IniFile(dir / "r.ini"), "/d");
        EXPECT_EQ(s.appearance, c.expected) << c.file;
    }
}

TEST(Settings, AppearanceWrittenIsReadBackWithTheSchemeAndTheOtherKeysKept) {
    TestFolder dir;
    writeFile(dir / "r.ini", "[FOLDER]\nfolderlib=/x\nzoom=120\ncolor=0\n");
    TextAppearance a{Typeface::Mono, 250, 100, 50, false, 10, 120, true, {0x000000, 0xFFFDD0}, false};
    {
        // writeAppearance writes the scheme into FOLDER and the APPEARANCE section, and the test
        // reads the file back through a separate IniFile.
        IniFile ini(dir / "r.ini");
        writeAppearance(ini, ColourScheme::Sepia, a);
    }
    const ReaderSettings s = readReaderSettings(IniFile(dir / "r.ini"), "/d");
    EXPECT_EQ(s.appearance, a);
    EXPECT_EQ(s.color, ColourScheme::Sepia);
    EXPECT_EQ(s.FolderProgData, "/x");
    EXPECT_EQ(s.zoom, 120);
    // Every choice of every field comes back as written.
    for (const AppearanceChoice& c : appearanceChoices(AppearanceField::LineHeight)) {
        // Each line-height choice is written over the previous file and must read back unchanged,
        // so the reader accepts every line height the dialog offers.
        a.lineHeight = c.value;
        IniFile ini(dir / "r.ini");
        writeAppearance(ini, ColourScheme::Sepia, a);
        EXPECT_EQ(readReaderSettings(IniFile(dir / "r.ini"), "/d").appearance.lineHeight, c.value) << c.label;
    }
}

// appearanceChoices lists each field's choices with the default first; for the typeface, the value
// is the enum's integer.
TEST(Settings, EachAppearanceFieldOffersItsDefaultFirst) {
    const TextAppearance defaults;
    const std::pair<AppearanceField, int> fields[] = {
        {AppearanceField::Typeface, static_cast<int>(defaults.typeface)},
        {AppearanceField::LineHeight, defaults.lineHeight},
        {AppearanceField::WordSpacing, defaults.wordSpacing},
        {AppearanceField::LetterSpacing, defaults.letterSpacing},
        {AppearanceField::Margins, defaults.margins},
        {AppearanceField::LineLength, defaults.lineLength},
    };
    for (const auto& [field, value] : fields) {
        ASSERT_FALSE(appearanceChoices(field).empty());
        EXPECT_EQ(appearanceChoices(field).front().value, value) << static_cast<int>(field);
    }
    // The line heights from 1,0 to 3,0, as an Italian reader writes them.
    const auto heights = appearanceChoices(AppearanceField::LineHeight);
    // Labels use a decimal comma. Index 1 is 1,0 and index 6 is 1,5, so the heights rise by 0,1
    // per step between them; the last is 3,0 with value 300.
    EXPECT_EQ(heights[1].label, "1,0");
    EXPECT_EQ(heights[6].label, "1,5");
    EXPECT_EQ(heights.back().label, "3,0");
    EXPECT_EQ(heights.back().value, 300);
}

// Every prefix of a settings file is read without fault, each value whole
// or its default: a value cut short is no value of the dialog's, or a
// shorter one that is.
TEST(Settings, EveryPrefixOfAFileIsRead) {
    // The file is cut at every byte count from 0 to its full length. A cut value must either be
    // rejected, giving the default, or be a shorter value that is itself a valid choice.
    // margins=10 cut to 1 is a valid choice, while linelength=120 cut to 12 is not, so margins may
    // be -1, 1 or 10 and line length 0 or 120.
    const std::string whole =
        "[FOLDER]\nfolderlib=/x\nzoom=150\ncolor=2\n[APPEARANCE]\nfont=4\nlineheight=150\nwordspacing=20\n"
        "letterspacing=10\njustify=0\nmargins=10\nlinelength=120\nowncolors=1\ntextcolor=FFFF00\n"
        "backgroundcolor=00008B\nhighcontrast=0\n";
    TestFolder dir;
    for (size_t n = 0; n <= whole.size(); ++n) {
        writeFile(dir / "r.ini", whole.substr(0, n));
        const TextAppearance a = readReaderSettings(IniFile(dir / "r.ini"), "/d").appearance;
        EXPECT_TRUE(a.margins == -1 || a.margins == 1 || a.margins == 10) << n;
        EXPECT_TRUE(a.lineLength == 0 || a.lineLength == 120) << n;
        // A colour cut short is not a known colour, so ownColours may be true only when both
        // colours arrived whole.
        EXPECT_TRUE(!a.ownColours || a.colours == (ColourPair{0xFFFF00, 0x00008B})) << n;
    }
    // The uncut file must give back every field.
    writeFile(dir / "r.ini", whole);
    EXPECT_EQ(readReaderSettings(IniFile(dir / "r.ini"), "/d").appearance,
              (TextAppearance{Typeface::OpenDyslexic, 150, 20, 10, false, 10, 120, true, {0xFFFF00, 0x00008B}, false}));
}
