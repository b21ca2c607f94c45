#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/NameMap.h"

namespace lumivane {

// What the host gives one GLSL program of the demo: the attribute and uniform name maps
// (semantic codes), the custom uniforms with their value type codes, whether it writes the
// velocity image as a second output, and whether its vertex stage places each vertex at
// projection x view x model x position and nothing else (no bones, no geometry stage), so a
// mesh wholly outside the view need not be drawn; and whether it places each vertex so once
// skinned by the palette Bones (SkinBounds), so that what it draws can be bounded.
struct ProgramInterface {
  std::string baseName;  // under ../shader/
  NameMap attributes;
  NameMap uniforms;
  std::vector<std::pair<std::string, int>> customUniforms;
  bool writesVelocity = false;
  bool placedByCamera = false;
  bool placedThroughBones = false;
};

// Names the program in test output.
inline void PrintTo(const ProgramInterface& program, std::ostream* out) { *out << program.baseName; }

// Every program the demo builds, the default program "minimal" included.
const std::vector<ProgramInterface>& ProgramInterfaces();

// The interface of one program by its base name; an unknown name is a programming error and
// aborts with a message naming it.
const ProgramInterface& ProgramInterfaceOf(const std::string& baseName);

}  // namespace lumivane
