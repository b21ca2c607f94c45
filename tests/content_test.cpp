// The demo's committed content (Model/, sound/, video/) read through the project's own loaders,
// in the modes the scene set-up uses: every failure names the file that is missing or broken.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/timeline/EventTimeline.h"
#include "app/timeline/SoundEvent.h"
#include "app/timeline/Timeline.h"
#include "core/VideoDecoder.h"
#include "particles/ParticleSystemCuda.h"
#include "scene/FbxCameraFollow.h"
#include "scene/ModelloaderFBX.h"
#include "scene/Skinning.h"
#include "scene/fbx/FbxAnimCurve.h"
#include "sound/DecodedSound.h"
#include "sound/SoundProjectFile.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"
#include "support/OpenAlTestOutput.h"

namespace lumivane {
namespace {

const std::string kRoot = LUMIVANE_SOURCE_DIR;

std::string ModelPath(const std::string& name) { return kRoot + "/Model/" + name; }

int64_t FileTime(double seconds) {
  return static_cast<int64_t>(seconds * 1000) * fbx::kFbxTimeUnitsPerMillisecond;
}

float AngleDegrees(const Vec3& a, const Vec3& b) {
  const float cosine = dot(normalize(a), normalize(b));
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))) * 180.0f / 3.14159265f;
}

// Every texture a mesh carries names an image file that exists and decodes.
void ExpectTexturesDecode(const std::map<int, TexturePtr>& textures, const std::string& where) {
  for (const auto& [unit, texture] : textures) {
    ASSERT_TRUE(texture && texture->image) << where << ": texture unit " << unit << " has no image record";
    const Image& image = *texture->image;
    EXPECT_TRUE(std::ifstream(image.path).good()) << where << ": missing texture file " << image.path;
    EXPECT_TRUE(image.loaded && image.width > 0 && image.height > 0)
        << where << ": texture file does not decode: " << image.path;
  }
}

class ContentModels : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }

  // Loads quietly; the loader's progress lines are not what these tests look at.
  static std::unique_ptr<ModelloaderFBX> Load(const std::string& name, bool skeletonMode) {
    std::unique_ptr<ModelloaderFBX> loader;
    test::CaptureConsole([&] { loader = std::make_unique<ModelloaderFBX>(ModelPath(name), skeletonMode); });
    EXPECT_TRUE(loader->imported()) << ModelPath(name) << " does not import";
    return loader;
  }
};

// ---- model-mode files: the set-up takes the first mesh of each

struct ModelFile {
  const char* name;
  bool tangentSpace;  // the parallax program needs binormals and tangents
  std::vector<int> textureUnits;
};

void PrintTo(const ModelFile& file, std::ostream* out) { *out << file.name; }

class ModelModeFile : public ContentModels, public ::testing::WithParamInterface<ModelFile> {};

TEST_P(ModelModeFile, FirstMeshBecomesTexturedTriangles) {
  const ModelFile& file = GetParam();
  const auto loader = Load(file.name, false);
  ASSERT_FALSE(loader->polyMeshes().empty()) << ModelPath(file.name) << " has no mesh";
  const PolyMesh& mesh = *loader->polyMeshes().front();
  const VertexGeometryPtr geometry = loader->getVertexGeometry(mesh);
  EXPECT_GT(geometry->indexCount, 0) << ModelPath(file.name);
  EXPECT_EQ(geometry->indexCount % 3, 0) << ModelPath(file.name);
  for (int unit : file.textureUnits)
    EXPECT_EQ(geometry->textures.count(unit), 1u) << ModelPath(file.name) << ": nothing on texture unit " << unit;
  ExpectTexturesDecode(geometry->textures, ModelPath(file.name));
  if (file.tangentSpace) {
    for (int set : {1, 2}) {
      const Vec4& first = geometry->texCoordSets.at(set).front();
      EXPECT_NEAR(length(Vec3(first.x, first.y, first.z)), 1.0f, 1e-3f)
          << ModelPath(file.name) << ": texture-coordinate set " << set << " holds no unit vectors";
    }
  }
}

// Welding equal vertices renumbers them but draws every triangle corner with the same bits as
// the fully expanded triangles.
TEST_P(ModelModeFile, SharedVerticesDrawTheExpandedCornersBitForBit) {
  const auto loader = Load(GetParam().name, false);
  ASSERT_FALSE(loader->polyMeshes().empty());
  const PolyMesh& mesh = *loader->polyMeshes().front();
  const VertexGeometryPtr geometry = loader->getVertexGeometry(mesh);
  PolyMesh triangulated = mesh;
  TriangulatePolyMesh(triangulated);
  const TriangleStreams expanded = ExpandTriangles(triangulated);
  ASSERT_EQ(geometry->indices.size(), expanded.positions.size());
  EXPECT_LT(geometry->vertexCount, static_cast<int>(expanded.positions.size()));
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  for (size_t k = 0; k < geometry->indices.size(); ++k) {
    const uint32_t v = geometry->indices[k];
    const Vec4& texCoord = geometry->texCoordSets.at(0)[v];
    ASSERT_TRUE(same(geometry->positions[v], expanded.positions[k]) &&
                same(geometry->normals[v], expanded.normals[k]) &&
                same(Vec2(texCoord.x, texCoord.y), expanded.texCoords[k]) &&
                same(geometry->texCoordSets.at(1)[v], expanded.binormals[k]) &&
                same(geometry->texCoordSets.at(2)[v], expanded.tangents[k]))
        << GetParam().name << ": corner " << k << " (vertex " << v << ") differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Content, ModelModeFile,
                         ::testing::Values(ModelFile{"box.fbx", false, {0}}, ModelFile{"kugel.fbx", false, {0}},
                                           ModelFile{"glass.fbx", true, {0, 4}},
                                           ModelFile{"transparent_living_room.fbx", false, {0}}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(ContentModels, SphereHasRadiusTwo) {
  const auto loader = Load("kugel.fbx", false);
  const PolyMesh& sphere = *loader->polyMeshes().front();
  for (const Vec4& point : sphere.controlPoints) {
    const Vec4 placed = sphere.sourceTransform * point;
    ASSERT_NEAR(length(Vec3(placed.x, placed.y, placed.z)), 2.0f, 1e-3f);
  }
}

TEST_F(ContentModels, GlassStandsOnTheSideTable) {
  const auto loader = Load("glass.fbx", false);
  const PolyMesh& glass = *loader->polyMeshes().front();
  float lowest = 1e9f;
  for (const Vec4& point : glass.controlPoints) lowest = std::fmin(lowest, (glass.sourceTransform * point).y);
  EXPECT_NEAR(lowest, 3.0f, 1e-3f) << "the living room's side table top is at 3";
}

TEST_F(ContentModels, TransparentRoomIsOneMeshWithManyTriangles) {
  const auto loader = Load("transparent_living_room.fbx", false);
  ASSERT_EQ(loader->polyMeshes().size(), 1u);
  EXPECT_GT(loader->getVertexGeometry(*loader->polyMeshes().front())->indexCount / 3, 10000);
}

// ---- skeleton-mode files

TEST_F(ContentModels, GlassFigureIsASmallStatueStandingAtZero) {
  const auto loader = Load("figure.fbx", true);
  ASSERT_FALSE(loader->geometries().empty()) << ModelPath("figure.fbx") << " has no mesh";
  const VertexGeometry& figure = *loader->geometries().front();
  EXPECT_EQ(figure.indexCount % 3, 0);
  float lowest = 1e9f, highest = -1e9f;
  for (const Vec4& point : figure.positions) {
    const float y = (figure.sourceTransform * point).y;
    lowest = std::fmin(lowest, y);
    highest = std::fmax(highest, y);
  }
  EXPECT_NEAR(lowest, 0.0f, 0.05f) << "the figure should stand on the desk top";
  EXPECT_GT(highest, 3.0f);
}

TEST_F(ContentModels, RobotsAreSkinnedWithOneStack) {
  const auto loader = Load("scene8.fbx", true);
  ASSERT_EQ(loader->geometries().size(), 3u) << ModelPath("scene8.fbx");
  EXPECT_EQ(loader->animStackNames().size(), 1u);
  for (const auto& robot : loader->geometries()) {
    EXPECT_GE(robot->boneCount, 2);
    EXPECT_EQ(robot->indexCount % 3, 0);
    ExpectTexturesDecode(robot->textures, ModelPath("scene8.fbx"));
    float largest = 0;
    for (const Vec4& weights : robot->texCoordSets.at(2)) largest = std::fmax(largest, weights.x);
    EXPECT_NEAR(largest, 1.0f, 1e-4f) << "bone weights are missing";
  }
  const fbx::FbxAnimStack& stack = loader->scene().animation().stacks().front();
  EXPECT_GE(stack.localStop, FileTime(55.0)) << "the moves run until the explosion at T = 123 s";
}

// A robot's vertices where the scene set-up places them at scene time T, skinned by the palette
// of that time as the skinning program moves them (weights normalised like the program does).
std::vector<Vec3> PlacedRobot(VertexGeometry& robot, float sceneTime) {
  robot.startTime = 70;
  updateSkin(robot, sceneTime);
  const Mat4 model = translationMatrix(0, 0.1f, -5) * scaleMatrix(0.5f, 0.5f, 0.5f) * robot.placement *
                     animatedSourceTransform(robot, sceneTime);
  const std::vector<Vec4>& bones = robot.texCoordSets.at(1);
  const std::vector<Vec4>& weights = robot.texCoordSets.at(2);
  std::vector<Vec3> placed;
  for (size_t i = 0; i < robot.positions.size(); ++i) {
    const float index[4] = {bones[i].x, bones[i].y, bones[i].z, bones[i].w};
    const float weight[4] = {weights[i].x, weights[i].y, weights[i].z, weights[i].w};
    Vec4 skinned(0, 0, 0, 0);
    float total = 0;
    for (int k = 0; k < 4; ++k) {
      skinned = skinned + (robot.bones.at(static_cast<int>(index[k])) * robot.positions[i]) * weight[k];
      total += weight[k];
    }
    placed.push_back((model * (total > 0 ? skinned * (1.0f / total) : robot.positions[i])).xyz());
  }
  return placed;
}

TEST_F(ContentModels, RobotsStandTallInTheRoom) {
  const auto loader = Load("scene8.fbx", true);
  for (const auto& robot : loader->geometries()) {
    float lowest = 1e9f, highest = -1e9f;
    for (const Vec3& point : PlacedRobot(*robot, 70.0f)) {
      lowest = std::fmin(lowest, point.y);
      highest = std::fmax(highest, point.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.1f) << "a robot should stand on the floor when it wakes";
    EXPECT_GT(highest - lowest, 4.0f) << "a robot this small is lost in the living room";
    EXPECT_LT(highest - lowest, 8.2f) << "a robot should pass the living room's door";
  }
}

// The particles stream from the emitter's base point; robot C keeps both hands at it while the
// minuet plays.
TEST_F(ContentModels, KneelingRobotHoldsItsHandsAtTheEmitter) {
  const auto loader = Load("scene8.fbx", true);
  ASSERT_EQ(loader->geometries().size(), loader->meshNodes().size());
  const Vec3 emitter = ParticleEmitterBase();
  int hands = 0;
  for (size_t r = 0; r < loader->geometries().size(); ++r) {
    const fbx::FbxMesh& mesh = *loader->meshNodes()[r]->mesh;
    if (mesh.name().find("robotC") == std::string::npos) continue;
    VertexGeometry& robot = *loader->geometries()[r];
    const std::vector<Vec4>& bones = robot.texCoordSets.at(1);
    for (double sceneTime : {92.0, 100.0, 110.0, 120.0}) {
      const std::vector<Vec3> placed = PlacedRobot(robot, static_cast<float>(sceneTime));
      for (const char* forearm : {"robotC_forearm.L", "robotC_forearm.R"}) {
        float nearest = 1e9f;
        for (size_t i = 0; i < placed.size(); ++i) {
          const fbx::FbxNode* bone = mesh.skins.at(0).clusters.at(static_cast<int>(bones[i].x)).link;
          if (bone && bone->name == forearm) nearest = std::fmin(nearest, length(placed[i] - emitter));
        }
        EXPECT_LT(nearest, 0.45f) << forearm << " is away from the emitter at T = " << sceneTime << " s";
        ++hands;
      }
    }
  }
  EXPECT_EQ(hands, 8) << "robot C or its forearms are missing";
}

// Where a room's camera must look at given times of its stack.
struct Framing {
  double time;  // seconds of the stack
  Vec3 subject;
  float farthest;  // beyond this the subject is too small to follow
  const char* what;
};

struct RoomFile {
  const char* name;
  double flightSeconds;
  std::vector<Framing> framings;
};

void PrintTo(const RoomFile& file, std::ostream* out) { *out << file.name; }

class RoomFileTest : public ContentModels, public ::testing::WithParamInterface<RoomFile> {};

TEST_P(RoomFileTest, EveryMeshHasDiffuseAndLightMap) {
  const RoomFile& room = GetParam();
  const auto loader = Load(room.name, true);
  ASSERT_GT(loader->geometries().size(), 10u) << ModelPath(room.name) << " has too few meshes for a room";
  for (const auto& mesh : loader->geometries()) {
    EXPECT_EQ(mesh->textures.count(0), 1u) << ModelPath(room.name) << ": a mesh without diffuse texture";
    EXPECT_EQ(mesh->textures.count(4), 1u) << ModelPath(room.name) << ": a mesh without light map";
    EXPECT_EQ(mesh->indexCount % 3, 0);
    ExpectTexturesDecode(mesh->textures, ModelPath(room.name));
  }
}

TEST_P(RoomFileTest, CameraFramesItsSubjects) {
  const RoomFile& room = GetParam();
  const auto loader = Load(room.name, true);
  const fbx::FbxNode* camera = nullptr;
  for (const fbx::FbxNode* node : loader->cameraNodes())
    if (node->name == "camera1") camera = node;
  ASSERT_NE(camera, nullptr) << ModelPath(room.name) << " has no camera named camera1";
  ASSERT_FALSE(loader->animStackNames().empty());
  const fbx::FbxAnimStack& last = loader->scene().animation().stacks().back();
  EXPECT_GE(last.localStop, FileTime(room.flightSeconds)) << ModelPath(room.name) << ": the flight ends too early";
  for (const Framing& framing : room.framings) {
    const FbxCameraView view = ComputeFbxCameraView(loader->scene(), *camera, FileTime(framing.time));
    EXPECT_LT(AngleDegrees(view.center - view.eye, framing.subject - view.eye), 25.0f)
        << ModelPath(room.name) << ": at " << framing.time << " s the camera does not look at " << framing.what;
    EXPECT_GT(length(framing.subject - view.eye), 1.5f) << "closer than the near plane allows";
    EXPECT_LT(length(framing.subject - view.eye), framing.farthest)
        << ModelPath(room.name) << ": at " << framing.time << " s the camera is too far from " << framing.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Content, RoomFileTest,
    ::testing::Values(RoomFile{"sleep_room.fbx", 30.0, {{26.0, {6.717f, 3.75f, -9.754f}, 5.0f, "the glass figure"}}},
                      RoomFile{"living_room2.fbx",
                               110.0,
                               {{4.0, {-15.06f, 3.2f, -4.447f}, 10.0f, "the video screen"},
                                {16.0, {-11.8f, 3.4f, 0.5f}, 6.0f, "the glass"},
                                {27.0, {-4.0f, 2.0f, 4.0f}, 8.0f, "the sphere"},
                                {45.0, {0.0f, 3.0f, -5.5f}, 10.0f, "the figures"},
                                {55.0, {-3.2f, 3.0f, -4.5f}, 9.0f, "the throwing robot"},
                                {70.0, {-0.42f, 0.28f, -6.46f}, 13.0f, "the particles"},
                                {93.0, {-0.42f, 1.5f, -6.0f}, 10.0f, "the explosion"},
                                {105.0, {-1.0f, 4.5f, -5.3f}, 9.0f, "the smoke"}}}),
    [](const auto& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

// ---- sound and video

TEST(ContentSound, ProjectResolvesEveryEventOfTheTimeline) {
  test::RecordOpenAlOutput();
  test::CaptureConsole([] { LoadEvents(); });  // reads ../sound/souond.fev from the build folder
  std::set<std::string> unresolved;
  int soundEvents = 0;
  for (Event* event : DemoTimeline()->events) {
    if (auto* sound = dynamic_cast<SoundEvent*>(event)) {
      ++soundEvents;
      if (!sound->Handle()) unresolved.insert(sound->Name());
    }
  }
  EXPECT_EQ(soundEvents, 12);
  EXPECT_TRUE(unresolved.empty()) << "sound/souond.fev lacks " << *unresolved.begin();
}

TEST(ContentSound, EverySoundDecodesAndTheMinuetLastsAboutThirtyFiveSeconds) {
  const std::string projectPath = kRoot + "/sound/souond.fev";
  std::ifstream text(projectPath);
  SoundProjectFile project;
  std::string error;
  ASSERT_TRUE(ParseSoundProject(text, projectPath, project, error)) << error;
  ASSERT_EQ(project.groups.size(), 1u);
  EXPECT_EQ(project.groups[0].name, "kaz");
  for (const SoundEventEntry& event : project.groups[0].events) {
    DecodedSound sound;
    const std::string path = kRoot + "/sound/" + event.file;
    ASSERT_TRUE(DecodeSoundFile(path, sound, error)) << error;
    const double seconds = static_cast<double>(sound.samples.size()) / sound.channels / sound.sampleRate;
    if (event.name == "Menuet L") {
      EXPECT_NEAR(seconds, 35.0, 3.0) << path;
    } else {
      EXPECT_GT(seconds, 0.3) << path;
    }
  }
}

TEST(ContentVideo, LoopDecodesAtTwentyFiveFramesPerSecond) {
  const std::string path = kRoot + "/video/Komp 1_1.avi";
  auto decoder = VideoDecoder::Open(path, 640, 480);
  ASSERT_NE(decoder, nullptr) << path << " does not open as a video";
  EXPECT_EQ(decoder->FrameCount(), 400) << path;
  EXPECT_EQ(decoder->DurationMs() / decoder->FrameCount(), 40) << path;
  EXPECT_EQ(decoder->SourceWidth() * 3, decoder->SourceHeight() * 4) << path << " is not 4:3";
  std::vector<uint8_t> pixels(640 * 480 * 3);
  for (int frame : {0, 200, 399}) {
    ASSERT_TRUE(decoder->ReadFrame(frame, pixels.data())) << path << ": frame " << frame;
    std::set<uint8_t> values(pixels.begin(), pixels.end());
    EXPECT_GT(values.size(), 32u) << path << ": frame " << frame << " is blank";
  }
}

}  // namespace
}  // namespace lumivane
