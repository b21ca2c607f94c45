// lumivane-fbxinfo as a user runs it: text and JSON reports, and its failures.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace lumivane {
namespace {

struct ToolRun {
  int status;
  std::string output;
};

ToolRun RunTool(const std::string& arguments) {
  const std::string command = std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-fbxinfo " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Fixture(const char* name) { return std::string(LUMIVANE_TEST_DATA) + "/fbx/" + name; }

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(FbxInfo, TextReportNamesWhatTheLoaderSees) {
  const ToolRun run = RunTool(Fixture("materials.fbx"));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* expected : {"axisSystem: Y-up, front +Z, right +X, right-handed", "name: plain",
                               "triangles: 4", "min: [0, 0, -2]", "shading: lambert", "phong: true",
                               "shininess: 32", "loaded: false"})
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
  EXPECT_EQ(run.output.find("ModelloaderFBX"), std::string::npos) << "progress lines stay out of the report";
}

TEST(FbxInfo, JsonHasTheTriangleCornersAndTheCamerasAtTheTime) {
  const ToolRun materials = RunTool(Fixture("materials.fbx") + " --json");
  ASSERT_EQ(materials.status, 0) << materials.output;
  EXPECT_EQ(materials.output.front(), '{');
  // Four triangles in one mesh, two in the other, three corners each: 18 corner arrays.
  EXPECT_EQ(Count(materials.output, "],["), 18u - 2u) << materials.output;

  const ToolRun camera = RunTool(Fixture("camera_target.fbx") + " --json --at 1");
  ASSERT_EQ(camera.status, 0) << camera.output;
  EXPECT_NE(camera.output.find(R"("eye":[0,0,10],"center":[5,0,0])"), std::string::npos) << camera.output;
}

TEST(FbxInfo, FailuresExitNonZeroWithAMessage) {
  const ToolRun missing = RunTool(Fixture("no_such_file.fbx"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("Cannot open FBX file"), std::string::npos) << missing.output;
  for (const char* arguments : {"", "--at", "x.fbx --at minus", "x.fbx --bogus"}) {
    const ToolRun bad = RunTool(arguments);
    EXPECT_EQ(bad.status, 2) << arguments;
    EXPECT_NE(bad.output.find("usage: lumivane-fbxinfo"), std::string::npos) << arguments;
  }
}

// What the tool says of a file, but for the lines naming the file and its version, with the
// file's path left out of its messages.
ToolRun SceneReport(const std::filesystem::path& path) {
  ToolRun run = RunTool(path.string());
  std::string report, line;
  for (std::istringstream lines(run.output); std::getline(lines, line);) {
    if (line.rfind("file: ", 0) == 0 || line.rfind("version: ", 0) == 0) continue;
    const std::string name = path.string();
    for (size_t at; (at = line.find(name)) != std::string::npos;) line.replace(at, name.size(), "FILE");
    report += line + "\n";
  }
  return {run.status, report};
}

// The fuzz seeds' binary copies, written from the ASCII seeds, are the same scenes.
TEST(FbxInfo, BinaryFuzzSeedsReportTheSceneOfTheirAsciiOriginals) {
  const std::filesystem::path seeds =
      std::filesystem::path(LUMIVANE_SOURCE_DIR) / "fuzz/corpus/fbx_import_fuzzer";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    const std::string name = entry.path().filename().string();
    const size_t prefix = name.rfind("binary", 0) == 0 ? name.find('_') + 1 : 0;
    if (prefix == 0) continue;
    const std::filesystem::path original = seeds / name.substr(prefix);
    SCOPED_TRACE(name);
    const ToolRun binary = SceneReport(entry.path()), ascii = SceneReport(original);
    EXPECT_EQ(binary.status, ascii.status);
    EXPECT_EQ(binary.output, ascii.output);
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no binary seeds in " << seeds;
}

}  // namespace
}  // namespace lumivane
