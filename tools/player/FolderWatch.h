#pragma once

#include <set>
#include <string>

namespace lumivane {

// The files of one folder that were saved or removed since the last look (inotify, without
// waiting). An editor that saves through a new file and a rename counts as a save of the file
// renamed to.
class FolderWatch {
 public:
  // Names without the folder.
  struct Changes {
    std::set<std::string> saved, removed;
  };

  // Reports on standard error when the folder cannot be watched; it then never sees a change.
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // What changed since the last call; a file saved again after its removal counts as saved.
  Changes TakeChanges();

 private:
  int descriptor_ = -1;
};

}  // namespace lumivane
