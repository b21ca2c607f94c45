#pragma once

// The decoders of sound and video files read from a path: each input is written to a file of
// this process in shared memory first.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

inline const std::string& WriteFuzzInput(const uint8_t* data, size_t size, const char* extension) {
  static const std::string path = "/dev/shm/lumivane-fuzz-" + std::to_string(getpid()) + extension;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return path;
}
