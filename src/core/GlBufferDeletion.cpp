#include "core/GlBufferDeletion.h"

namespace lumivane {

namespace {

std::uint64_t deletions = 0;

}  // namespace

void DeleteGlBuffers(GLsizei count, const GLuint* buffers) {
  glDeleteBuffers(count, buffers);
  ++deletions;
}

std::uint64_t GlBufferDeletionCount() { return deletions; }

}  // namespace lumivane
