#pragma once

#include <string>
#include <vector>

#include "player/FolderWatch.h"

namespace lumivane {

class Shader;

// Shader edits seen while the demo plays: when a stage file under the shader folder is saved, the
// programs built from it are built again. A program that does not build keeps its previous build
// and the build's report names the file and the compiler's lines.
class LiveShaderEdits {
 public:
  explicit LiveShaderEdits(std::string folder = "../shader/");

  // Rebuilds the programs whose files were saved since the last call; returns how many of them
  // were replaced.
  int RebuildSaved();

 private:
  std::vector<Shader*> ProgramsBuiltFrom(const std::string& file) const;

  std::string folder_;
  FolderWatch watch_;
};

}  // namespace lumivane
