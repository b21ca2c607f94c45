#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace lumivane {

// Deletes GL buffer objects and counts the deletions. A deleted buffer's name may be handed to the
// next buffer created, so whatever remembers buffers by name forgets what it knew once the count
// has moved on.
void DeleteGlBuffers(GLsizei count, const GLuint* buffers);
std::uint64_t GlBufferDeletionCount();

}  // namespace lumivane
