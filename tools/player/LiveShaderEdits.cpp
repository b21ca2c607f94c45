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

// The same file, also when one of the two paths is a link to the other.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

}  // namespace

LiveShaderEdits::LiveShaderEdits(std::string folder) : folder_(std::move(folder)), watch_(folder_) {}

std::vector<Shader*> LiveShaderEdits::ProgramsBuiltFrom(const std::string& file) const {
  const std::filesystem::path path(file);
  std::vector<Shader*> built;
  if (!IsStageFile(path)) return built;
  const std::filesystem::path saved = folder_ + file;
  const std::string baseName = folder_ + path.stem().string();
  for (Shader* program : DemoPrograms()) {
    const std::filesystem::path stage = program->name() + path.extension().string();
    if (program->name() == baseName || SameFile(stage, saved)) built.push_back(program);
  }
  return built;
}

int LiveShaderEdits::RebuildProgramsOf(const std::string& file) const {
  int replaced = 0;
  for (Shader* program : ProgramsBuiltFrom(file)) {
    if (!program->rebuild()) continue;
    PrintLine("The program ", program->name(), " was rebuilt after a change of ", file);
    ++replaced;
  }
  return replaced;
}

void LiveShaderEdits::ReportRemoved(const std::string& file) const {
  for (Shader* program : ProgramsBuiltFrom(file))
    PrintError("The shader file ", folder_ + file, " was removed: the program ", program->name(),
               " keeps its build.");
}

int LiveShaderEdits::RebuildSaved() {
  const FolderWatch::Changes changes = watch_.TakeChanges();
  for (const std::string& file : changes.removed) ReportRemoved(file);
  int replaced = 0;
  for (const std::string& file : changes.saved) replaced += RebuildProgramsOf(file);
  return replaced;
}

}  // namespace lumivane
