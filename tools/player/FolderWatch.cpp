#include "player/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Console.h"
#include "core/PrintableText.h"

namespace lumivane {

FolderWatch::FolderWatch(const std::string& folder) {
  descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor_ >= 0 && inotify_add_watch(descriptor_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) >= 0)
    return;
  PrintError("Cannot watch ", PrintableText(folder), " for changes: ", std::strerror(errno));
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
}

FolderWatch::~FolderWatch() {
  if (descriptor_ >= 0) close(descriptor_);
}

FolderWatch::Changes FolderWatch::TakeChanges() {
  Changes changes;
  if (descriptor_ < 0) return changes;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(descriptor_, buffer, sizeof buffer);
    if (length <= 0) break;  // nothing more for now (EAGAIN)
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const bool removed = event->mask & (IN_DELETE | IN_MOVED_FROM);
      (removed ? changes.removed : changes.saved).insert(event->name);
      (removed ? changes.saved : changes.removed).erase(event->name);
    }
  }
  return changes;
}

}  // namespace lumivane
