// The settings file "ravelund/ravelund.ini" below the documents folder, and
// the settings of a run read from it.
#pragma once

#include "platform/colours.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// An INI file read and written whole. Section and key names match without
// regard to ASCII case, as Windows profile files do. Text is UTF-8; a file
// that is not valid UTF-8 is read as Windows-1252.
class IniFile {
public:
    explicit IniFile(std::string path);

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // The default also when the value is not a decimal integer.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // Change the file on disk at once, keeping every other line; throws
    // fileio::FileError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Several keys in one write: all of them reach the file, or none.
    struct Entry {
        std::string section, key, value;
    };
    void WriteStrings(const std::vector<Entry>& entries);

private:
    std::optional<std::string> find(const std::string& section, const std::string& key) const;

    std::string path_;
    std::vector<std::string> lines_;
};

constexpr const char* kSettingsSection = "FOLDER";
// The text's appearance, beside the zoom and the scheme of "FOLDER".
constexpr const char* kAppearanceSection = "APPEARANCE";

// The typefaces "Carattere" offers; their numbers are the ones the settings
// file stores.
enum class Typeface { Book = 0, Serif = 1, Sans = 2, Mono = 3, OpenDyslexic = 4 };

// How the book's text is laid out and coloured beyond the zoom and the
// scheme ("Aspetto del testo"), the same for every book. Each default leaves
// the book as it is.
struct TextAppearance {
    Typeface typeface = Typeface::Book;
    int lineHeight = 0;     // percent of the text's size, 100 to 300; 0: the book's own
    int wordSpacing = 0;    // space added between words, percent of the text's size
    int letterSpacing = 0;  // space added between letters, percent of the text's size
    bool justified = true;  // the book's own alignment; false: every paragraph flush left
    int margins = -1;       // left and right of the text, in characters; -1: the book's own
    int lineLength = 0;     // the longest line, in characters; 0: as wide as the view
    // The pair of one's own in place of the scheme; the pair is kept while
    // it is not used, to be found again.
    bool ownColours = false;
    ColourPair colours;
    // The desktop's high-contrast theme, when it has one on, colours the
    // book and every window.
    bool followHighContrast = true;
    friend bool operator==(const TextAppearance&, const TextAppearance&) = default;
};

// The run's settings as the settings file holds them.
struct ReaderSettings {
    std::string FolderProgData;  // library folder
    int zoom = 100;              // font zoom percentage of the book text
    ColourScheme color = ColourScheme::White;
    TextAppearance appearance;
    bool showHighlights = true;  // "Mostra le evidenziazioni"
    friend bool operator==(const ReaderSettings&, const ReaderSettings&) = default;
};

// The values each setting of the text's appearance can take, in the order
// the dialog offers them, with what it shows and the screen reader speaks.
// A value the file holds that is not among them reads as the default.
struct AppearanceChoice {
    int value;
    std::string label;  // UTF-8
};
enum class AppearanceField { Typeface, LineHeight, WordSpacing, LetterSpacing, Margins, LineLength };
std::span<const AppearanceChoice> appearanceChoices(AppearanceField field);

std::string settingsFolder(const std::string& documentsFolder);  // documents + "/ravelund"
std::string settingsFilePath(const std::string& documentsFolder);
std::string defaultLibraryFolder(const std::string& documentsFolder);

// The key of showHighlights in kSettingsSection: 1 shown, 0 hidden.
constexpr const char* kShowHighlightsKey = "showhighlights";

// Missing file, section, key or a non-integer gives the defaults; the zoom is
// taken unchecked, a colour other than 0, 1, 2 is white, a switch other than
// 0 or 1 its default.
// The appearance likewise: each missing or damaged value (a number not
// among the choices, a colour not among the named ones, a pair of one
// colour on itself) gives its default.
ReaderSettings readReaderSettings(const IniFile& ini, const std::string& documentsFolder);

// The voice that reads aloud, in the section "READALOUD" of the settings file.
constexpr const char* kVoiceSection = "READALOUD";
constexpr int kSlowestRate = -100;
constexpr int kFastestRate = 100;

// The speed of a book's recorded voice, in percent of its own.
constexpr int kSlowestRecordedSpeed = 50;
constexpr int kFastestRecordedSpeed = 300;

struct VoiceSettings {
    std::string voice;  // a voice of the speech service by its name; empty: the one for the book's language
    int rate = 0;       // kSlowestRate to kFastestRate, 0 the service's own
    bool readPageNumbers = false;
    bool readNotes = false;
    bool useRecordedVoice = true;  // the book's recorded voice in the chapters that have one
    int recordedSpeed = 100;       // kSlowestRecordedSpeed to kFastestRecordedSpeed
    friend bool operator==(const VoiceSettings&, const VoiceSettings&) = default;
};

// A missing or damaged value gives its default: a speed outside its range,
// a switch other than 0 or 1.
VoiceSettings readVoiceSettings(const IniFile& ini);
// Throws fileio::FileError when the file cannot be written.
void writeVoiceSettings(IniFile& ini, const VoiceSettings& settings);

// Writes the scheme ("color") and every setting of the appearance, all in
// one write; throws fileio::FileError when the file cannot be written.
void writeAppearance(IniFile& ini, ColourScheme color, const TextAppearance& appearance);
