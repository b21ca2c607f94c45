#include <GL/glew.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/DecodedImage.h"
#include "core/Image.h"
#include "core/Texture.h"
#include "core/TransferTexture.h"
#include "scene/RendererOpenGL.h"
#include "support/GlReadback.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

const std::string kImages = std::string(LUMIVANE_TEST_DATA) + "/images/";

struct Rgba {
  int r, g, b, a;
};

Rgba PixelAt(const Image& image, int column, int row) {
  const unsigned char* p = &image.pixels[(static_cast<size_t>(row) * image.width + column) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void ExpectColour(const Rgba& actual, const Rgba& expected, int tolerance, const char* where) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
  EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// --- images ----------------------------------------------------------------------------------

struct FormatCase {
  const char* file;
  int tolerance;  // JPEG is lossy
};

void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.file; }

class ImageFormatTest : public testing::TestWithParam<FormatCase> {};

// The fixtures are red top left, green top right, blue bottom left, white bottom right: with the
// bottom row first, row 0 holds blue and white.
TEST_P(ImageFormatTest, LoadsRgbaBottomRowFirst) {
  const FormatCase& format = GetParam();
  Image image;
  CaptureStdout();
  ASSERT_TRUE(loadImage(kImages + format.file, image));
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out, "LOAD IMG: " + kImages + format.file + "\nIMG WIDTH: 16 HEIGHT: 16\n");
  EXPECT_TRUE(image.loaded);
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 16);
  ASSERT_EQ(image.pixels.size(), 16u * 16u * 4u);
  const int t = format.tolerance;
  ExpectColour(PixelAt(image, 2, 2), {0, 0, 255, 255}, t, "bottom left");
  ExpectColour(PixelAt(image, 13, 2), {255, 255, 255, 255}, t, "bottom right");
  ExpectColour(PixelAt(image, 2, 13), {255, 0, 0, 255}, t, "top left");
  ExpectColour(PixelAt(image, 13, 13), {0, 255, 0, 255}, t, "top right");
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ImageFormatTest,
                         testing::Values(FormatCase{"quadrants.png", 0},
                                         FormatCase{"quadrants.jpg", 40},
                                         FormatCase{"quadrants.gif", 0},
                                         FormatCase{"quadrants.tga", 0},
                                         FormatCase{"quadrants_top_first.tga", 0},
                                         FormatCase{"quadrants.tif", 0},
                                         FormatCase{"quadrants_upper.PNG", 0}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(ImageTest, UndecodableFilesLeaveTheRecordUnloadedAndSayNothingMore) {
  for (const char* file : {"broken.png", "missing.jpg", "quadrants.bmp", "broken", "huge.tif"}) {
    Image image;
    CaptureStdout();
    EXPECT_FALSE(loadImage(kImages + file, image)) << file;
    EXPECT_EQ(GetCapturedStdout(), "LOAD IMG: " + kImages + file + "\n") << file;
    EXPECT_FALSE(image.loaded) << file;
    EXPECT_TRUE(image.pixels.empty()) << file;
    EXPECT_EQ(image.path, kImages + file) << file;
  }
}

// Peak resident memory of this process, in MiB.
long PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Each damaged or hostile file is refused with one error line naming it and what is wrong,
// before pixel memory of the size it claims exists.
TEST(ImageTest, DamagedFilesAreRefusedWithTheirReasonAndNoPixelMemory) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"claims_16384_square.tif", "claims 16384 x 16384 pixels, more than 16777216 in all"},
      {"claims_4096_square.tif", "stores 6 bytes of pixel data, too few for 4096 x 4096 pixels"},
      {"strip_beyond_end.tif", "lies beyond the end of the file"},
      {"huge.tif", "more than 16384 on a side"},
      {"claims_22544_wide.gif", "claims 22544 x 22616 pixels"},
      {"claims_40000_square.tga", "claims 40000 x 40000 pixels"},
      {"cut_quadrants.png", "Cannot load the image"},
      {"cut_quadrants.gif", "Cannot load the image"},
      {"fuzz_gif_no_error_text.gif", "the picture data is damaged"},
      {"cut_quadrants.tga", "ends before the last pixel its header declares"},
      {"broken.png", "Not a PNG file"},
      {"missing.jpg", "No such file or directory"},
  };
  const long peakBefore = PeakResidentMiB();
  for (const auto& c : cases) {
    Image image;
    CaptureStdout();
    CaptureStderr();
    EXPECT_FALSE(loadImage(kImages + c.file, image)) << c.file;
    GetCapturedStdout();
    const std::string error = GetCapturedStderr();
    EXPECT_EQ(error.rfind("Cannot load the image " + kImages + c.file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_FALSE(image.loaded) << c.file;
  }
  EXPECT_LT(PeakResidentMiB() - peakBefore, 48) << "a refused file had its claimed pixels allocated";
}

// A JPEG cut short still shows what it holds, and the error stream says it is damaged.
TEST(ImageTest, CutJpegLoadsAndIsReportedAsDamaged) {
  Image image;
  CaptureStdout();
  CaptureStderr();
  EXPECT_TRUE(loadImage(kImages + "cut_quadrants.jpg", image));
  GetCapturedStdout();
  const std::string error = GetCapturedStderr();
  EXPECT_NE(error.find("The image " + kImages + "cut_quadrants.jpg is damaged"), std::string::npos) << error;
  EXPECT_EQ(image.width, 16);
}

// The size rule is the same for every format: both sides and the number of pixels.
TEST(ImageTest, SizeRuleBoundsSidesAndPixels) {
  EXPECT_EQ(DecodedImage::sizeProblem(16384, 1), "");
  EXPECT_EQ(DecodedImage::sizeProblem(4096, 4096), "");
  EXPECT_NE(DecodedImage::sizeProblem(16385, 1), "");
  EXPECT_NE(DecodedImage::sizeProblem(4097, 4096), "");
  EXPECT_NE(DecodedImage::sizeProblem(0, 16), "");
}

TEST(ImageTest, ExtensionTestIgnoresCase) {
  const struct {
    const char* name;
    bool loadable;
  } cases[] = {{"a.jpg", true}, {"a.JPG", true}, {"b.Png", true},  {"c.gif", true},
               {"d.tga", true}, {"e.tif", true}, {"f.tiff", false}, {"g.bmp", false},
               {"jpg", true},   {"pg", false},   {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isLoadableImageName(c.name), c.loadable) << c.name;
}

// --- textures --------------------------------------------------------------------------------

TEST(TextureTest, BindingRuleReadsTheCopyThatIsNotBeingWritten) {
  Texture single(kTexture2D);
  single.firstName = 1;
  single.secondName = 2;
  EXPECT_EQ(single.readName(), 1u);
  EXPECT_EQ(single.writtenName(), 1u);

  Texture pair(kTexture2D, true);
  pair.firstName = 1;
  pair.secondName = 2;
  EXPECT_EQ(pair.readName(), 2u);
  EXPECT_EQ(pair.writtenName(), 1u);
  pair.flip();
  EXPECT_EQ(pair.current, 1);
  EXPECT_EQ(pair.readName(), 1u);
  EXPECT_EQ(pair.writtenName(), 2u);
  // Made-up names: nothing for the destructors to delete.
  pair.firstName = pair.secondName = 0;
  single.firstName = single.secondName = 0;
}

TEST(TextureTest, KindSelectsTheTarget) {
  EXPECT_EQ(textureTarget(kTexture1D), static_cast<GLenum>(GL_TEXTURE_1D));
  EXPECT_EQ(textureTarget(kTexture2D), static_cast<GLenum>(GL_TEXTURE_2D));
  EXPECT_EQ(textureTarget(kTexture3D), static_cast<GLenum>(GL_TEXTURE_3D));
  EXPECT_EQ(textureTarget(kTextureCubeMap), static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
}

// The owner's texture outlives a wrapper; a texture of its own goes with it.
TEST(TextureTest, OnlyATextureThatOwnsItsNameDeletesIt) {
  ASSERT_NE(test::RequireGlContext(), nullptr);
  GLuint names[2] = {0, 0};
  glGenTextures(2, names);
  for (GLuint name : names) glBindTexture(GL_TEXTURE_2D, name);
  glBindTexture(GL_TEXTURE_2D, 0);
  wrapTexture(kTexture2D, names[0]).reset();
  std::make_shared<Texture>(kTexture2D)->firstName = names[1];
  EXPECT_EQ(glIsTexture(names[0]), GL_TRUE);
  EXPECT_EQ(glIsTexture(names[1]), GL_FALSE);
  glDeleteTextures(1, &names[0]);
}

TEST(TextureTest, LoadTextureUploadsTheImageOnceWithItsRowOrder) {
  ASSERT_NE(test::RequireGlContext(), nullptr);
  auto texture = std::make_shared<Texture>(kTexture2D);
  texture->image = std::make_shared<Image>();
  CaptureStdout();
  ASSERT_TRUE(loadImage(kImages + "quadrants.png", *texture->image));
  GetCapturedStdout();
  RendererOpenGL renderer;
  renderer.loadTexture(texture);
  ASSERT_NE(texture->firstName, 0u);
  const std::vector<Vec4> texels = test::ReadTexture2D(texture->firstName);
  ASSERT_EQ(texels.size(), 256u);
  ExpectNear(texels[2 * 16 + 2], {0, 0, 1, 1}, 1e-6f);    // bottom left: blue
  ExpectNear(texels[13 * 16 + 2], {1, 0, 0, 1}, 1e-6f);   // top left: red

  const GLuint first = texture->firstName;
  renderer.loadTexture(texture);
  EXPECT_EQ(texture->firstName, first);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextureTest, AnImageThatWasNeverLoadedBecomesMagentaWithOneMessage) {
  ASSERT_NE(test::RequireGlContext(), nullptr);
  const struct {
    const char* where;
    bool hasRecord;
    bool claimsLoaded;
  } cases[] = {{"record never loaded", true, false},
               {"no record", false, false},
               {"loaded without pixels", true, true}};
  for (const auto& c : cases) {
    auto texture = std::make_shared<Texture>(kTexture2D);
    texture->name = "../Model/wall.bmp";
    if (c.hasRecord) {
      texture->image = std::make_shared<Image>();
      texture->image->path = texture->name;
      texture->image->loaded = c.claimsLoaded;
      texture->image->width = texture->image->height = c.claimsLoaded ? 64 : 0;
    }
    RendererOpenGL renderer;
    CaptureStderr();
    renderer.loadTexture(texture);
    renderer.loadTexture(texture);
    EXPECT_EQ(GetCapturedStderr(), "Texture \"../Model/wall.bmp\": image was never loaded, "
                                   "using a 1 x 1 magenta texture\n")
        << c.where;
    const std::vector<Vec4> texels = test::ReadTexture2D(texture->firstName);
    ASSERT_EQ(texels.size(), 1u) << c.where;
    ExpectNear(texels[0], {1, 0, 1, 1}, 0);
  }
}

// --- transfer ramp ---------------------------------------------------------------------------

TransferTexture::ControlPoints SystemRampPoints() {
  return {{0.0f, {0, 1, 0, 0.1f}}, {0.25f, {1, 0, 0, 0.1f}}, {0.75f, {0, 0, 1, 0.1f}},
          {1.0f, {1, 1, 1, 0.1f}}};
}

TEST(TransferTextureTest, SystemRampHitsItsControlColours) {
  CaptureStdout();
  TransferTexture ramp(1024, SystemRampPoints());
  EXPECT_EQ(GetCapturedStdout(), "Set SetTransferTexture\n");
  EXPECT_EQ(ramp.kind, kTexture1D);
  ASSERT_EQ(ramp.texels.size(), 1024u);
  ExpectNear(ramp.texels[0], {0, 1, 0, 0.1f}, 1e-6f);
  ExpectNear(ramp.texels[256], {1, 0, 0, 0.1f}, 1e-6f);
  ExpectNear(ramp.texels[768], {0, 0, 1, 0.1f}, 1e-6f);
  const float d = (1023.0f / 1024.0f - 0.75f) / 0.25f;
  ExpectNear(ramp.texels[1023], {d, d, 1, 0.1f}, 1e-5f);
  EXPECT_NEAR(d, 0.996f, 1e-3f);
  // Half way along the first segment.
  ExpectNear(ramp.texels[128], {0.5f, 0.5f, 0, 0.1f}, 1e-6f);
}

TEST(TransferTextureTest, FewOrShortControlPointsStillFillEveryTexel) {
  TransferTexture constant(8, {{0.0f, {0.5f, 0.5f, 0.5f, 1}}});
  for (const Vec4& texel : constant.texels) ExpectNear(texel, {0.5f, 0.5f, 0.5f, 1}, 0);

  // Ends at 0.5: beyond it the last segment extrapolates.
  TransferTexture shortRamp(4, {{0.0f, {0, 0, 0, 0}}, {0.5f, {1, 1, 1, 1}}});
  ExpectNear(shortRamp.texels[3], {1.5f, 1.5f, 1.5f, 1.5f}, 1e-6f);

  TransferTexture empty(4, {});
  for (const Vec4& texel : empty.texels) ExpectNear(texel, {0, 0, 0, 0}, 0);
}

TEST(TransferTextureTest, LoadCreatesTheOneDimensionalTextureOnceAndAlwaysSaysSo) {
  ASSERT_NE(test::RequireGlContext(), nullptr);
  CaptureStdout();
  auto ramp = std::make_shared<TransferTexture>(1024, SystemRampPoints());
  RendererOpenGL renderer;
  renderer.loadTransferTexture(ramp);
  const std::string first = GetCapturedStdout();
  ASSERT_NE(ramp->firstName, 0u);
  EXPECT_EQ(first, "Set SetTransferTexture\n"
                   "Load TransferTexture::TransferTexturePtr\n"
                   "Load TransferTexture::TransferTexturePtr 1\n"
                   "Load TransferTexture::TransferTexturePtr 2\n"
                   "<<<<<<<<<<<<<<<<<\n"
                   "TexName: " + std::to_string(ramp->firstName) + "\n"
                   "Load TransferTexture::TransferTexturePtr 3\n"
                   "Load TransferTexture::TransferTexturePtr 4\n");
  const std::vector<Vec4> texels =
      test::ReadTexture(GL_TEXTURE_1D, GL_TEXTURE_1D, ramp->firstName);
  ASSERT_EQ(texels.size(), 1024u);
  // The texture stores 8 bits per channel.
  for (int i : {0, 256, 768, 1023}) ExpectNear(texels[i], ramp->texels[i], 1.0f / 255.0f);

  CaptureStdout();
  const GLuint name = ramp->firstName;
  renderer.loadTransferTexture(ramp);
  EXPECT_EQ(GetCapturedStdout(), "Load TransferTexture::TransferTexturePtr\n");
  EXPECT_EQ(ramp->firstName, name);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace lumivane
