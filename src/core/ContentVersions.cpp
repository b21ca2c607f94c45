#include "core/ContentVersions.h"

#include <mutex>
#include <unordered_map>

namespace lumivane {

namespace {

// Every write is marked on the GL thread today (maps and unmaps included); the lock keeps the
// numbers sound for a thread with a context of its own.
struct Versions {
  std::mutex mutex;
  ContentVersion last = 0;
  std::unordered_map<GLuint, ContentVersion> textures, buffers;
};

Versions& AllVersions() {
  static Versions versions;
  return versions;
}

ContentVersion Lookup(const std::unordered_map<GLuint, ContentVersion>& versions, GLuint name) {
  const auto found = versions.find(name);
  return found == versions.end() ? 0 : found->second;
}

ContentVersion Renew(std::unordered_map<GLuint, ContentVersion>& versions, GLuint name) {
  Versions& all = AllVersions();
  return versions[name] = ++all.last;
}

}  // namespace

ContentVersion TextureVersion(GLuint texture) {
  std::lock_guard<std::mutex> lock(AllVersions().mutex);
  return Lookup(AllVersions().textures, texture);
}

ContentVersion BufferVersion(GLuint buffer) {
  std::lock_guard<std::mutex> lock(AllVersions().mutex);
  return Lookup(AllVersions().buffers, buffer);
}

ContentVersion MarkTextureWritten(GLuint texture) {
  std::lock_guard<std::mutex> lock(AllVersions().mutex);
  return Renew(AllVersions().textures, texture);
}

ContentVersion MarkBufferWritten(GLuint buffer) {
  std::lock_guard<std::mutex> lock(AllVersions().mutex);
  return Renew(AllVersions().buffers, buffer);
}

}  // namespace lumivane
