#pragma once

#include <string>
#include <vector>

namespace lumivane::test {

// A picture the capture tool wrote, as 8-bit RGB, top row first; empty when it cannot be read.
struct CapturedPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

CapturedPicture LoadCapturedPicture(const std::string& path);

}  // namespace lumivane::test
