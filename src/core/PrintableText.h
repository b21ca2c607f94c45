#pragma once

#include <string>
#include <string_view>

namespace lumivane {

// Text from a file, made safe for a one-line console message: every control character and every
// byte outside printable ASCII becomes \xNN, so a damaged file cannot break or garble the line.
std::string PrintableText(std::string_view text);

}  // namespace lumivane
