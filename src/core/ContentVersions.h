#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace lumivane {

// Numbers the contents of GL textures and buffers: every write gives the written object a
// number never handed out before, so an unchanged number means unchanged contents. Whoever
// writes a texture or buffer marks it; a pass that keeps its target compares these numbers to
// know that what it samples is what it sampled when it drew.
using ContentVersion = std::uint64_t;

// 0 for an object never marked.
ContentVersion TextureVersion(GLuint texture);
ContentVersion BufferVersion(GLuint buffer);
// Gives the texture (or buffer) a new number and returns it.
ContentVersion MarkTextureWritten(GLuint texture);
ContentVersion MarkBufferWritten(GLuint buffer);

}  // namespace lumivane
