#pragma once

#include <string>
#include <vector>

#include "player/FolderWatch.h"

namespace lumivane {

class Shader;

// Shader edits seen while the demo plays: when a stage file under the shader folder is saved, the
// programs built from it (through a link to it as well) are built again. A program that does not
// build keeps its previous build and the build's report names the file and the compiler's lines.
// A removed stage file is reported; its programs keep their build.
class LiveShaderEdits {
 public:
  explicit LiveShaderEdits(std::string folder = "../shader/");

  // Rebuilds the programs whose files were saved since the last call; returns how many of them
  // were replaced.
  int RebuildSaved();

 private:
  std::vector<Shader*> ProgramsBuiltFrom(const std::string& file) const;
  int RebuildProgramsOf(const std::string& file) const;
  void ReportRemoved(const std::string& file) const;

  std::string folder_;
  FolderWatch watch_;
};

}  // namespace lumivane
