#include "player/LiveShaderEdits.h"

#include <filesystem>
#include <utility>

#include "app/setup/SceneObjects.h"
#include "core/Console.h"
#include "core/Shader.h"

namespace lumivane {

namespace {

// The programs of the scene and the default program, which the entry point owns.
std::vector<Shader*> DemoPrograms() {
  std::vector<Shader*> programs;
  for (const std::unique_ptr<Shader>& shader : Scene().ownedShaders) programs.push_back(shader.get());
  if (Shader* minimal = Scene().defaultProgram.shader) programs.push_back(minimal);
  return programs;
}

bool IsStageFile(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".vert" || extension == ".geom" || extension == ".frag";
}

}  // namespace

LiveShaderEdits::LiveShaderEdits(std::string folder) : folder_(std::move(folder)), watch_(folder_) {}

std::vector<Shader*> LiveShaderEdits::ProgramsBuiltFrom(const std::string& file) const {
  const std::filesystem::path path(file);
  std::vector<Shader*> built;
  if (!IsStageFile(path)) return built;
  const std::string baseName = folder_ + path.stem().string();
  for (Shader* program : DemoPrograms())
    if (program->name() == baseName) built.push_back(program);
  return built;
}

int LiveShaderEdits::RebuildSaved() {
  int replaced = 0;
  for (const std::string& file : watch_.SavedFiles()) {
    for (Shader* program : ProgramsBuiltFrom(file)) {
      if (!program->rebuild()) continue;
      PrintLine("The program ", program->name(), " was rebuilt after a change of ", file);
      ++replaced;
    }
  }
  return replaced;
}

}  // namespace lumivane
