// libFuzzer target: any bytes as a sound project file. Built by fuzz/run_fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "sound/SoundProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  lumivane::SoundProjectFile project;
  std::string error;
  lumivane::ParseSoundProject(text, "fuzz.fev", project, error);
  return 0;
}
