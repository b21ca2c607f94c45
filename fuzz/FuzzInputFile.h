#pragma once

// The decoders of sound and video files read from a path: each input is written to a file of
// this process in shared memory first, removed when the process exits.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

class FuzzInputFile {
 public:
  explicit FuzzInputFile(const char* extension)
      : path_("/dev/shm/lumivane-fuzz-" + std::to_string(getpid()) + extension) {}
  ~FuzzInputFile() { std::remove(path_.c_str()); }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  const std::string& Write(const uint8_t* data, size_t size) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_;
  }

 private:
  std::string path_;
};

// One file per process and extension; a target uses one extension.
inline const std::string& WriteFuzzInput(const uint8_t* data, size_t size, const char* extension) {
  static const FuzzInputFile file(extension);
  return file.Write(data, size);
}
