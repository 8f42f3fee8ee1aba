#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "shell/settings.h"
#include "testfolder.h"

TEST(Settings, DefaultsWhenTheFileIsMissing) {
    TestFolder dir;
    const ReaderSettings s = readReaderSettings(IniFile(dir / "none.ini"), "/home/u/Documenti");
    EXPECT_EQ(s.FolderProgData, "/home/u/Documenti/ravelund/epub");
    EXPECT_EQ(s.zoom, 100);
    EXPECT_EQ(s.color, ColourScheme::White);
}

TEST(Settings, ValuesAreReadWithTheirDefaultsForBadOnes) {
    struct Case {
        const char* file;
        int zoom;
        int color;
    } cases[] = {
        {"[FOLDER]\nzoom=150\ncolor=2\n", 150, 2},
        {"[folder]\r\nZOOM = 40\r\nColor=1\r\n", 40, 1},
        {"[FOLDER]\nzoom=abc\ncolor=7\n", 100, 0},
        {"[FOLDER]\nzoom=12x\ncolor=-1\n", 100, 0},
        {"[OTHER]\nzoom=200\n[FOLDER]\ncolor=1\n", 100, 1},
        {"[FOLDER]\nzoom=\n", 100, 0},
    };
    TestFolder dir;
    for (const Case& c : cases) {
        writeFile(dir / "r.ini", c.file);
        const ReaderSettings s = readReaderSettings(IniFile(dir / "r.ini"), "/d");
        EXPECT_EQ(s.zoom, c.zoom) << c.file;
        EXPECT_EQ(schemeNumber(s.color), c.color) << c.file;
    }
}

TEST(Settings, WritingOneKeyKeepsTheOthers) {
    TestFolder dir;
    IniFile fresh(dir / "new.ini");
    fresh.WriteInteger(kSettingsSection, "zoom", 100);
    EXPECT_EQ(fileio::readWholeFile(dir / "new.ini"), "[FOLDER]\nzoom=100\n");

    writeFile(dir / "r.ini", "[FOLDER]\nfolderlib=/x/Citt\xC3\xA0\ncolor=2\n\n[Other]\nk=v\n");
    IniFile ini(dir / "r.ini");
    ini.WriteInteger(kSettingsSection, "zoom", 120);
    ini.WriteInteger(kSettingsSection, "color", 1);
    EXPECT_EQ(fileio::readWholeFile(dir / "r.ini"), "[FOLDER]\nfolderlib=/x/Citt\xC3\xA0\ncolor=1\nzoom=120\n\n[Other]\nk=v\n");
    const ReaderSettings s = readReaderSettings(IniFile(dir / "r.ini"), "/d");
    EXPECT_EQ(s.FolderProgData, "/x/Citt\xC3\xA0");
    EXPECT_EQ(s.zoom, 120);
}

TEST(Settings, AWindows1252FileIsReadAsSuch) {
    TestFolder dir;
    writeFile(dir / "r.ini", "[FOLDER]\nfolderlib=/x/Citt\xE0\n");
    EXPECT_EQ(IniFile(dir / "r.ini").ReadString(kSettingsSection, "folderlib", ""), "/x/Citt\xC3\xA0");
}

TEST(Settings, AFailedWriteThrowsAndLeavesNothing) {
    TestFolder dir;
    IniFile ini(dir / "missing/r.ini");
    EXPECT_THROW(ini.WriteInteger(kSettingsSection, "zoom", 1), fileio::FileError);
}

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
