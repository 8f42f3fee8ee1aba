// The settings file's reader on arbitrary bytes: every value it gives is
// one the program offers (the appearance's choices, a pair of named colours
// of two colours), and what is written from it reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "shell/settings.h"

namespace {

using fuzzsupport::check;

bool offered(AppearanceField field, int value) {
    const auto choices = appearanceChoices(field);
    return std::any_of(choices.begin(), choices.end(), [&](const AppearanceChoice& c) { return c.value == value; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzzsupport::scratchFolder() / "ravelund.ini";
    fuzzsupport::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    IniFile ini(file.string());
    const ReaderSettings s = readReaderSettings(ini, "/documenti");
    const TextAppearance& a = s.appearance;
    check(offered(AppearanceField::Typeface, static_cast<int>(a.typeface)));
    check(offered(AppearanceField::LineHeight, a.lineHeight));
    check(offered(AppearanceField::WordSpacing, a.wordSpacing));
    check(offered(AppearanceField::LetterSpacing, a.letterSpacing));
    check(offered(AppearanceField::Margins, a.margins));
    check(offered(AppearanceField::LineLength, a.lineLength));
    check(namedColour(a.colours.text) && namedColour(a.colours.background));
    check(a.colours.text != a.colours.background);
    check(schemeNumber(s.color) >= 0 && schemeNumber(s.color) <= 2);

    writeAppearance(ini, s.color, a);
    const ReaderSettings again = readReaderSettings(IniFile(file.string()), "/documenti");
    check(again.appearance == a && again.color == s.color);
    return 0;
}
