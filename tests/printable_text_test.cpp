#include "core/PrintableText.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(PrintableTextTest, EscapesEveryByteOutsidePrintableAscii) {
  const struct {
    std::string text, printable;
  } cases[] = {
      {"plain ..\\sound\\a.ogg ~", "plain ..\\sound\\a.ogg ~"},
      {"line\nbreak\r\t", "line\\x0abreak\\x0d\\x09"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"\xc3\xa9\xff", "\\xc3\\xa9\\xff"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.printable);
}

}  // namespace
}  // namespace lumivane
