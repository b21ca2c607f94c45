#pragma once

#include <filesystem>
#include <string>

namespace lumivane {

// An output written under a temporary name beside its final one and renamed at the end, so an
// interrupted or failed run leaves nothing half-written under the final name.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path finalPath);
  ~PartialFile();  // removes the temporary file unless it was committed
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const std::filesystem::path& FinalPath() const { return finalPath_; }
  const std::filesystem::path& WritingPath() const { return writingPath_; }
  // Renames the finished file to its final name; false with error set when that fails.
  bool Commit(std::string& error);

 private:
  std::filesystem::path finalPath_;
  std::filesystem::path writingPath_;
  bool committed_ = false;
};

}  // namespace lumivane
