/*
 * Hashes the relative name and the bytes of each file found under the given folders, then the
 * extra text, into one running FNV-1a value printed as hexadecimal. Files are sorted within a
 * folder because directory iteration has no fixed order, while the folders count in the order they
 * are passed. Names are taken relative to their folder, so where it lies on the disk does not
 * change the result.
 */
#include "capture/ContentDigest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace lumivane {
namespace {

// 64-bit FNV-1a: quick over the few megabytes of content, and the same on every machine.
class Fnv1a {
 public:
  void Add(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      // Where char is signed, a byte such as 0xE9 would otherwise be sign-extended and flip the
      // upper 56 bits too, giving another digest than on machines with unsigned char.
      hash_ ^= static_cast<unsigned char>(bytes[i]);
      hash_ *= 0x100000001b3ull;
    }
  }
  // The terminating zero keeps "ab", "c" apart from "a", "bc".
  void Add(const std::string& text) { Add(text.data(), text.size() + 1); }  // with its end
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code failure;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, failure);
       !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure))
    if (it->is_regular_file()) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// The last read usually comes up short and fails, so gcount decides: 100000 bytes arrive as 65536
// and then 34464.
void AddFile(const std::filesystem::path& file, Fnv1a& digest) {
  std::ifstream in(file, std::ios::binary);
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) digest.Add(buffer, static_cast<size_t>(in.gcount()));
}

}  // namespace

std::string ContentDigest(const std::vector<std::filesystem::path>& folders, const std::string& extra) {
  Fnv1a digest;
  for (const std::filesystem::path& folder : folders) {
    for (const std::filesystem::path& file : FilesUnder(folder)) {
      digest.Add(file.lexically_relative(folder).generic_string());
      AddFile(file, digest);
    }
  }
  digest.Add(extra);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest.Value()));
  return text;
}

}  // namespace lumivane
