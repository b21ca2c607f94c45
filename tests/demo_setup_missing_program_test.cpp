// A program whose stage files are missing does not stop the scene set-up: every later object
// and pass is still built. Runs the set-up in a copy of the content whose shader folder lacks
// shadow_blur.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/setup/SceneObjects.h"
#include "support/ConsoleCapture.h"
#include "support/DemoHarness.h"
#include "support/GlTestContext.h"

namespace lumivane {


namespace {

namespace fs = std::filesystem;

// <root>/shader without shadow_blur, the content folders linked in, and <root>/build to run in.
fs::path ContentWithoutShadowBlur() {
  const fs::path source = LUMIVANE_SOURCE_DIR;
  const fs::path root = fs::path(LUMIVANE_BINARY_DIR) / "demo_setup_missing_program_test";
  // Copying onto files left by an earlier run would throw. Removing the tree deletes the links
  // themselves, not the folders they point to.
  fs::remove_all(root);
  fs::create_directories(root / "shader");
  fs::create_directories(root / "build");
  // The stem is the name without its extension, so each stage file of shadow_blur is left out
  // while shadow and shadow_skeleton are kept.
  for (const auto& entry : fs::directory_iterator(source / "shader"))
    if (entry.path().stem() != "shadow_blur") fs::copy(entry.path(), root / "shader" / entry.path().filename());
  // A link to an absent folder could be created without an error, so existence is checked first.
  for (const char* folder : {"Model", "sound", "video"})
    if (fs::exists(source / folder)) fs::create_directory_symlink(source / folder, root / folder);
  return root / "build";
}

TEST(DemoSetupMissingProgramTest, LaterObjectsAndPassesAreStillBuilt) {
  ASSERT_NE(test::RequireGlContext(), nullptr);
  const fs::path workingDirectory = ContentWithoutShadowBlur();
  ASSERT_EQ(chdir(workingDirectory.c_str()), 0);

  const test::ConsoleOutput console = test::BuildDemoScene();
  EXPECT_NE(console.err.find("Vertex shader file ../shader/shadow_blur.vert does not exist."), std::string::npos);
  EXPECT_NE(console.out.find("Scene loaded"), std::string::npos);

  SceneObjects& scene = Scene();
  EXPECT_EQ(scene.shadowBlur.shader->program(), 0u);
  ASSERT_NE(scene.shadowBlurPass0.root, nullptr);
  EXPECT_EQ(scene.shadowBlurPass0.firstTarget(), scene.fboShadow);
  for (const Program* program : {&scene.skeletonMotion, &scene.parallax, &scene.motionBlur,
                                 &scene.bloomCombine, &scene.envNormal, &scene.rayCasting})
    EXPECT_NE(program->shader->program(), 0u) << program->shader->name();
  for (const RenderPass* pass : {&scene.mainPass2, &scene.shadowPass, &scene.motionBlurPass,
                                 &scene.dofCombinePass, &scene.bloomCombinePass, &scene.envConvertPass,
                                 &scene.transparentPass2, &scene.fluidRayPass, &scene.mainPass1}) {
    EXPECT_NE(pass->root, nullptr);
    EXPECT_NE(pass->camera, nullptr);
  }
  EXPECT_NE(scene.fluid, nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace lumivane
