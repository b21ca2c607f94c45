#include "arguments/SecondsArgument.h"

#include <cctype>
#include <cstdlib>

namespace lumivane {
namespace {

size_t SkipDigits(const std::string& text, size_t at) {
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// Digits with at most one point and an optional exponent, and nothing else: what strtod would
// also read as hexadecimal, infinity or a signed value is left out before it sees the text.
bool IsPlainDecimal(const std::string& text) {
  const size_t integerEnd = SkipDigits(text, 0);
  size_t at = integerEnd;
  size_t fractionDigits = 0;
  if (at < text.size() && text[at] == '.') {
    const size_t fractionEnd = SkipDigits(text, at + 1);
    fractionDigits = fractionEnd - at - 1;
    at = fractionEnd;
  }
  if (integerEnd == 0 && fractionDigits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t exponentEnd = SkipDigits(text, at);
    if (exponentEnd == at) return false;
    at = exponentEnd;
  }
  return at == text.size();
}

}  // namespace

std::optional<double> ParseSecondsArgument(const std::string& text) {
  if (!IsPlainDecimal(text)) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!(value >= 0 && value <= kLongestArgumentSeconds)) return std::nullopt;
  return value;
}

std::string SecondsArgumentRule() {
  return "decimal seconds from 0 to " + std::to_string(static_cast<int>(kLongestArgumentSeconds));
}

}  // namespace lumivane
