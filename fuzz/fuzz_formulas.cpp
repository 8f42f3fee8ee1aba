// The formulas of any chapter bytes found and labelled, with a speaker that
// answers, cannot read (a third of the formulas, always the same) or is
// missing; what they were given written for the program and read back; the
// same bytes read as such an answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "epub/formulas.h"
#include "fuzz_common.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view chapter(reinterpret_cast<const char*>(data), size);
    const formulas::Speaker speaker = [](std::string_view mathml) -> std::optional<std::string> {
        if (mathml.size() % 3 == 0) return std::nullopt;
        return "parole \"" + std::to_string(mathml.size()) + "\" & <altre>";
    };
    for (const formulas::Speaker& s : {speaker, formulas::Speaker()}) {
        const formulas::Labelled labelled = formulas::labelFormulas(chapter, s);
        check(labelled.labelled <= static_cast<int>(labelled.given.size()));
        check(formulas::givenFromJson(formulas::givenToJson(labelled.given)) == labelled.given);
        check(labelled.bytes.size() >= chapter.size());
        check((labelled.labelled == 0) == (labelled.bytes == chapter));
        // Labels go only where none stood: a second pass adds nothing.
        const formulas::Labelled again = formulas::labelFormulas(labelled.bytes, s);
        check(again.labelled == 0 && again.bytes == labelled.bytes);
    }
    formulas::givenFromJson(chapter);
    for (const formulas::Formula& f : formulas::findFormulas(chapter)) {
        check(f.start < f.startTagEnd && f.startTagEnd < f.end && f.end <= chapter.size());
        check(chapter[f.startTagEnd] == '>');
    }
    return 0;
}
