#pragma once

#include <GL/glew.h>

#include <filesystem>
#include <string>

#include "player/RenderTargetList.h"

namespace lumivane {

// "frame-042.10-s.png": a picture's file name by the T it shows.
std::string PictureName(const std::string& what, double time);
// A framebuffer's first colour image as an RGB PNG; false when the file cannot be written.
bool SaveFramebuffer(GLuint framebuffer, int width, int height, const std::filesystem::path& path);
// The target's own texels as an RGB PNG, each channel as GL turns it into 8 bits (a depth as
// grey, two channels as red and green); false when the file cannot be written.
bool SaveTargetTexels(const RenderTargetTexture& texture, const std::filesystem::path& path);

}  // namespace lumivane
