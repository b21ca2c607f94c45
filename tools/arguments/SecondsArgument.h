#pragma once

#include <optional>
#include <string>

namespace lumivane {

// The longest time a tool takes on its command line: an hour, far past the demo's end, so that a
// mistyped huge value is refused instead of running until killed.
inline constexpr double kLongestArgumentSeconds = 3600;

// Seconds as the tools take them: a plain decimal number ("12", "0.5", "1e2"), from 0 to
// kLongestArgumentSeconds. No sign, no hexadecimal, no "inf" or "nan", nothing after the number.
std::optional<double> ParseSecondsArgument(const std::string& text);

// What ParseSecondsArgument takes, for a usage message: "decimal seconds from 0 to 3600".
std::string SecondsArgumentRule();

}  // namespace lumivane
