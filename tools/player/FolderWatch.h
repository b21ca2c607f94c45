#pragma once

#include <set>
#include <string>

namespace lumivane {

// The files of one folder that were saved since the last look (inotify, without waiting). An
// editor that saves through a new file and a rename counts as a save of the file renamed to.
class FolderWatch {
 public:
  // Reports on standard error when the folder cannot be watched; it then never sees a change.
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // The names (without the folder) of the files saved since the last call.
  std::set<std::string> SavedFiles();

 private:
  int descriptor_ = -1;
};

}  // namespace lumivane
