// Clock values of SMIL, as media overlays write the times of their audio
// clips and the package document the length of the recorded voice:
// "0:00:01.500" (hours, minutes, seconds), "00:01.5" (minutes, seconds),
// and a count with an optional unit: "1.5h", "2min", "1.5s", "1500ms", or
// "1.5" alone, which is seconds.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace epub {

using Nanoseconds = std::chrono::nanoseconds;

// The time a clock value stands for. Blanks around it are allowed; digits
// of a fraction past the ninth are dropped. Nothing for a text that is no
// clock value: minutes or seconds of 60 and more in a clock form, a sign, a
// unit of its own, or a time beyond a hundred thousand hours.
std::optional<Nanoseconds> parseClockValue(std::string_view text);

}  // namespace epub
