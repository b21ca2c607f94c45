/*
 * Keeps an output at its final path plus ".part" until Commit renames it; failing that, the
 * destructor deletes it.
 */
#include "capture/PartialFile.h"

#include <system_error>
#include <utility>

namespace lumivane {

// writingPath_ reads finalPath_, so finalPath_ must stay declared first: "a.mp4" gives
// "a.mp4.part".
PartialFile::PartialFile(std::filesystem::path finalPath)
    : finalPath_(std::move(finalPath)), writingPath_(finalPath_.string() + ".part") {}

PartialFile::~PartialFile() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(writingPath_, ignored);
}

bool PartialFile::Commit(std::string& error) {
  std::error_code failure;
  std::filesystem::rename(writingPath_, finalPath_, failure);
  if (failure) {
    error = "cannot rename " + writingPath_.string() + " to " + finalPath_.string() + ": " + failure.message();
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace lumivane
