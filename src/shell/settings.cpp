/*
 * Reads and writes the settings file as a list of lines, keeping every line it does not touch, and
 * turns its values into the reader, voice and appearance settings. IniFile loads the file once, as
 * UTF-8 or else as Windows-1252, and matches names without regard to ASCII case. On each write it
 * updates a copy of its lines, writes the whole file, and only then keeps the copy. The read
 * functions keep a value only when it parses and is among the allowed ones, otherwise they use the
 * default. writeAppearance needs one file write, while writeVoiceSettings needs one per entry.
 */
#include "shell/settings.h"

#include <algorithm>
#include <charconv>

#include "platform/fileio.h"
#include "platform/textconv.h"

namespace {

// Strips spaces, tabs and carriage returns at both ends. A line made only of those gives an empty
// string.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The name runs up to the first ']' and is trimmed, and text after the bracket is ignored, so "[
// Main ] ; note" names Main. "[]" is a header with an empty name.
bool isSectionHeader(const std::string& line, std::string& name) {
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    const auto close = t.find(']');
    if (close == std::string::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first '=', so "a = b=c" gives key a and value "b=c". A line with no '=', an empty
// key or a key starting with ';' is no entry, so commented-out keys are neither read nor replaced.
bool splitKeyValue(const std::string& line, std::string& key, std::string& value) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return !key.empty() && key[0] != ';';
}

// Section and key names match without regard to ASCII case.
bool sameName(const std::string& a, const std::string& b) { return text::asciiLower(a) == text::asciiLower(b); }

// The key given this value in lines, in its section (made at the end when
// missing), after the last entry there.
void setValue(std::vector<std::string>& lines, const std::string& section, const std::string& key,
              const std::string& value) {
    const std::string entry = key + "=" + value;
    // sectionEnd stays one past the last non-blank line of the matching section, so a new key
    // lands before that section's trailing blank lines. With [a], x=1, a blank line and [b],
    // setting y=2 in a inserts it at index 2, before the blank line.
    bool inSection = false;
    size_t sectionEnd = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name, k, v;
        if (isSectionHeader(lines[i], name)) {
            // A header after the matching section ends it, so only the first section of that name
            // is changed.
            if (inSection) break;
            inSection = sameName(name, section);
            if (inSection) sectionEnd = i + 1;
        } else if (inSection) {
            if (splitKeyValue(lines[i], k, v) && sameName(k, key)) {
                // An existing key is rewritten in place and keeps its position. Only its first
                // occurrence in the section is changed.
                lines[i] = entry;
                return;
            }
            if (!trim(lines[i]).empty()) sectionEnd = i + 1;
        }
    }
    // With no such section, the header and the entry are appended at the end.
    if (sectionEnd == std::string::npos) {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    }
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::string data;
    // A missing or unreadable file leaves lines_ empty. Every read then gives its default, and the
    // first write produces only the written sections.
    if (!fileio::tryReadWholeFile(fileio::toPath(path_), data)) return;
    // Every mark of UTF-8 at the start, as an editor that adds one to a file
    // that has one leaves two: one left would hide the first section now and
    // show it once the file is written without the first mark.
    while (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    // Bytes that are not valid UTF-8 are taken as Windows-1252 and converted.
    if (!text::isValidUtf8(data)) data = text::cp1252ToUtf8(data);
    // Lines split at '\n' and lose a trailing '\r'. "a\r\nb\n" gives "a" and "b", and the final
    // newline adds no empty line, so writing the file back does not make it grow.
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

// Lines before the first header belong to no section. Every section with the given name is
// searched, and the first matching key in file order wins.
std::optional<std::string> IniFile::find(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        std::string name, k, value;
        if (isSectionHeader(line, name)) {
            inSection = sameName(name, section);
        } else if (inSection && splitKeyValue(line, k, value) && sameName(k, key)) {
            return value;
        }
    }
    return std::nullopt;
}

// A key present with an empty value gives the empty string, not def.
std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    const std::optional<std::string> v = find(section, key);
    return v ? *v : def;
}

// from_chars takes no leading '+', so one is skipped and "+120" reads 120. The whole value must be
// a number in int's range: "12px", an empty value and "99999999999" all give def.
int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const std::optional<std::string> v = find(section, key);
    if (!v || v->empty()) return def;
    const char* first = v->data();
    if (*first == '+') ++first;
    int result = 0;
    const auto [ptr, ec] = std::from_chars(first, v->data() + v->size(), result);
    return ec == std::errc() && ptr == v->data() + v->size() ? result : def;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteStrings({{section, key, value}});
}

// All entries are applied to a copy and the file is written once. lines_ takes the copy only after
// the write call returns. Each line ends in a single '\n', even in a file read with CRLF endings.
void IniFile::WriteStrings(const std::vector<Entry>& entries) {
    std::vector<std::string> lines = lines_;
    for (const Entry& e : entries) setValue(lines, e.section, e.key, e.value);
    std::string data;
    for (const std::string& line : lines) data += line + "\n";
    fileio::writeWholeFileAtomic(fileio::toPath(path_), data);
    lines_ = std::move(lines);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

// The settings file and the default library folder both sit in the ravelund folder under the
// documents folder.
std::string settingsFolder(const std::string& documentsFolder) { return documentsFolder + "/ravelund"; }

std::string settingsFilePath(const std::string& documentsFolder) {
    return settingsFolder(documentsFolder) + "/ravelund.ini";
}

std::string defaultLibraryFolder(const std::string& documentsFolder) {
    return settingsFolder(documentsFolder) + "/epub";
}

namespace {

// "1,5": the line height as a factor of the text's size, Italian style.
std::vector<AppearanceChoice> lineHeights() {
    // 0 stands for the book's own line height. Then come 100 to 300 in steps of 10, shown as a
    // decimal with a comma: 150 gives "1,5" and 100 gives "1,0".
    std::vector<AppearanceChoice> choices{{0, "Quella del libro"}};
    for (int v = 100; v <= 300; v += 10) choices.push_back({v, std::to_string(v / 100) + "," + std::to_string(v / 10 % 10)});
    return choices;
}

// 0 stands for the book's own spacing, then each multiple of step up to to. spacings(50, 5) gives
// 0, +5% and so on up to +50%.
std::vector<AppearanceChoice> spacings(int to, int step) {
    std::vector<AppearanceChoice> choices{{0, "Quella del libro"}};
    for (int v = step; v <= to; v += step) choices.push_back({v, "+" + std::to_string(v) + "%"});
    return choices;
}

// A value of the file that the field offers; else the default.
int readChoice(const IniFile& ini, const char* key, AppearanceField field, int def) {
    const int value = ini.ReadInteger(kAppearanceSection, key, def);
    const auto choices = appearanceChoices(field);
    return std::any_of(choices.begin(), choices.end(), [&](const AppearanceChoice& c) { return c.value == value; })
               ? value
               : def;
}

// Only 0 and 1 count, and any other number or text gives def.
bool readFlag(const IniFile& ini, const char* key, bool def) {
    const int value = ini.ReadInteger(kAppearanceSection, key, def ? 1 : 0);
    return value == 0 || value == 1 ? value == 1 : def;
}

// One of the named colours.
std::optional<std::uint32_t> readColour(const IniFile& ini, const char* key) {
    // A value is kept only when colourFromHex parses it and namedColour accepts it. A missing key
    // is read as an empty string.
    const std::optional<std::uint32_t> rgb = colourFromHex(ini.ReadString(kAppearanceSection, key, ""));
    return rgb && namedColour(*rgb) ? rgb : std::nullopt;
}

TextAppearance readAppearance(const IniFile& ini) {
    TextAppearance a;
    // Each field falls back to the value a default TextAppearance holds, except the typeface,
    // which falls back to 0.
    a.typeface = static_cast<Typeface>(readChoice(ini, "font", AppearanceField::Typeface, 0));
    a.lineHeight = readChoice(ini, "lineheight", AppearanceField::LineHeight, a.lineHeight);
    a.wordSpacing = readChoice(ini, "wordspacing", AppearanceField::WordSpacing, a.wordSpacing);
    a.letterSpacing = readChoice(ini, "letterspacing", AppearanceField::LetterSpacing, a.letterSpacing);
    a.justified = readFlag(ini, "justify", a.justified);
    a.margins = readChoice(ini, "margins", AppearanceField::Margins, a.margins);
    a.lineLength = readChoice(ini, "linelength", AppearanceField::LineLength, a.lineLength);
    // A pair is taken whole or not at all, and never one colour on itself.
    const std::optional<std::uint32_t> text = readColour(ini, "textcolor");
    const std::optional<std::uint32_t> background = readColour(ini, "backgroundcolor");
    const bool pair = text && background && *text != *background;
    if (pair) a.colours = {*text, *background};
    // Own colours are on only when a valid pair was read, even if the file says 1.
    a.ownColours = pair && readFlag(ini, "owncolors", false);
    a.followHighContrast = readFlag(ini, "highcontrast", a.followHighContrast);
    return a;
}

}  // namespace

// The lists are built once, on the first call, and last until the program ends, so the returned
// spans stay valid.
std::span<const AppearanceChoice> appearanceChoices(AppearanceField field) {
    static const std::vector<AppearanceChoice> typefaces{
        {static_cast<int>(Typeface::Book), "Quello del libro"},
        {static_cast<int>(Typeface::Serif), "Con grazie (Liberation Serif)"},
        {static_cast<int>(Typeface::Sans), "Senza grazie (DejaVu Sans)"},
        {static_cast<int>(Typeface::Mono), "A spaziatura fissa (DejaVu Sans Mono)"},
        {static_cast<int>(Typeface::OpenDyslexic), "OpenDyslexic"},
    };
    static const std::vector<AppearanceChoice> lineHeight = lineHeights();
    static const std::vector<AppearanceChoice> wordSpacing = spacings(100, 10);
    static const std::vector<AppearanceChoice> letterSpacing = spacings(50, 5);
    static const std::vector<AppearanceChoice> margins = [] {
        std::vector<AppearanceChoice> m{{-1, "Quelli del libro"}, {0, "Nessuno"}, {1, "1 carattere"}};
        for (const int v : {2, 3, 4, 6, 8, 10}) m.push_back({v, std::to_string(v) + " caratteri"});
        return m;
    }();
    static const std::vector<AppearanceChoice> lineLength = [] {
        std::vector<AppearanceChoice> m{{0, "Nessuna"}};
        for (const int v : {30, 40, 50, 60, 70, 80, 90, 100, 120}) m.push_back({v, std::to_string(v) + " caratteri"});
        return m;
    }();
    switch (field) {
        case AppearanceField::Typeface: return typefaces;
        case AppearanceField::LineHeight: return lineHeight;
        case AppearanceField::WordSpacing: return wordSpacing;
        case AppearanceField::LetterSpacing: return letterSpacing;
        case AppearanceField::Margins: return margins;
        // LineLength, and any value outside the earlier cases, gets the line-length list.
        case AppearanceField::LineLength: break;
    }
    return lineLength;
}

namespace {

// Same rule as readFlag, but in a given section: only 0 or 1 count, else def.
bool readSwitch(const IniFile& ini, const char* section, const char* key, bool def) {
    const int value = ini.ReadInteger(section, key, def ? 1 : 0);
    return value == 0 || value == 1 ? value == 1 : def;
}

}  // namespace

// Missing values fall back as follows: the library folder to ravelund/epub under documentsFolder,
// the zoom to 100 and the colour number to 0.
ReaderSettings readReaderSettings(const IniFile& ini, const std::string& documentsFolder) {
    ReaderSettings s;
    s.FolderProgData = ini.ReadString(kSettingsSection, "folderlib", defaultLibraryFolder(documentsFolder));
    s.zoom = ini.ReadInteger(kSettingsSection, "zoom", 100);
    s.color = schemeFromNumber(ini.ReadInteger(kSettingsSection, "color", 0));
    s.appearance = readAppearance(ini);
    s.showHighlights = readSwitch(ini, kSettingsSection, kShowHighlightsKey, s.showHighlights);
    return s;
}

// Rate and recorded speed are kept only within their inclusive limits. Out of range they keep
// VoiceSettings' defaults. The voice defaults to the empty string.
VoiceSettings readVoiceSettings(const IniFile& ini) {
    VoiceSettings s;
    s.voice = ini.ReadString(kVoiceSection, "voice", "");
    const int rate = ini.ReadInteger(kVoiceSection, "rate", s.rate);
    if (rate >= kSlowestRate && rate <= kFastestRate) s.rate = rate;
    s.readPageNumbers = readSwitch(ini, kVoiceSection, "pagenumbers", s.readPageNumbers);
    s.readNotes = readSwitch(ini, kVoiceSection, "notes", s.readNotes);
    s.useRecordedVoice = readSwitch(ini, kVoiceSection, "recordedvoice", s.useRecordedVoice);
    const int speed = ini.ReadInteger(kVoiceSection, "recordedspeed", s.recordedSpeed);
    if (speed >= kSlowestRecordedSpeed && speed <= kFastestRecordedSpeed) s.recordedSpeed = speed;
    return s;
}

// Each entry goes through WriteString, so the file is rewritten once per entry.
void writeVoiceSettings(IniFile& ini, const VoiceSettings& settings) {
    ini.WriteString(kVoiceSection, "voice", settings.voice);
    ini.WriteInteger(kVoiceSection, "rate", settings.rate);
    ini.WriteInteger(kVoiceSection, "pagenumbers", settings.readPageNumbers ? 1 : 0);
    ini.WriteInteger(kVoiceSection, "notes", settings.readNotes ? 1 : 0);
    ini.WriteInteger(kVoiceSection, "recordedvoice", settings.useRecordedVoice ? 1 : 0);
    ini.WriteInteger(kVoiceSection, "recordedspeed", settings.recordedSpeed);
}

// One batch, so one file write. The scheme number goes to the settings section and the rest to the
// appearance section. The booleans become 0 or 1 through entry's int parameter. The colour pair is
// written even when ownColours is off, so readAppearance still finds it later.
void writeAppearance(IniFile& ini, ColourScheme color, const TextAppearance& a) {
    const auto entry = [](const char* key, int value) {
        return IniFile::Entry{kAppearanceSection, key, std::to_string(value)};
    };
    ini.WriteStrings({
        {kSettingsSection, "color", std::to_string(schemeNumber(color))},
        entry("font", static_cast<int>(a.typeface)),
        entry("lineheight", a.lineHeight),
        entry("wordspacing", a.wordSpacing),
        entry("letterspacing", a.letterSpacing),
        entry("justify", a.justified),
        entry("margins", a.margins),
        entry("linelength", a.lineLength),
        entry("owncolors", a.ownColours),
        {kAppearanceSection, "textcolor", hexColour(a.colours.text)},
        {kAppearanceSection, "backgroundcolor", hexColour(a.colours.background)},
        entry("highcontrast", a.followHighContrast),
    });
}
