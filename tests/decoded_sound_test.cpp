// The demo's own sound files, whole and cut short, through the decoder: what it plays and what it
// says is wrong with a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "sound/DecodedSound.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

struct DecodeCase {
  const char* name;
  const char* file;           // in sound/
  double keptFraction;        // of its bytes, from the start
  bool decodes;
  const char* errorOrDamage;  // the error when it does not decode, else the start of its damage
                              // (none for a whole file)
};

// A copy of the file's first bytes, removed with the case.
class CutCopy {
 public:
  CutCopy(const fs::path& original, double keptFraction)
      : path_(fs::temp_directory_path() / ("lumivane-cut-" + std::to_string(getpid()) + "-" +
                                           original.filename().string())) {
    std::ifstream in(original, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * keptFraction));
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~CutCopy() { fs::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

class DecodedSoundTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedSoundTest, PlaysWhatTheFileHoldsAndNamesWhatIsWrong) {
  const DecodeCase& c = GetParam();
  const CutCopy copy(fs::path(LUMIVANE_SOURCE_DIR) / "sound" / c.file, c.keptFraction);
  DecodedSound sound;
  std::string error;
  ASSERT_EQ(DecodeSoundFile(copy.path(), sound, error), c.decodes) << error;
  if (!c.decodes) {
    EXPECT_EQ(error, c.errorOrDamage);
    return;
  }
  EXPECT_FALSE(sound.samples.empty());
  const std::string damageStart = c.errorOrDamage;
  if (damageStart.empty())
    EXPECT_EQ(sound.damage, "");
  else
    EXPECT_EQ(sound.damage.substr(0, damageStart.size()), damageStart) << sound.damage;
}

INSTANTIATE_TEST_SUITE_P(
    SoundFiles, DecodedSoundTest,
    ::testing::Values(
        DecodeCase{"Whole", "Brake.ogg", 1.0, true, ""},
        // Half of a short Ogg file ends before its first page of sound.
        DecodeCase{"HalfOfAShortFile", "Brake.ogg", 0.5, false,
                   "its data stops early, before any sound in it"},
        DecodeCase{"HalfOfAnotherShortFile", "neck1.ogg", 0.5, false,
                   "its data stops early, before any sound in it"},
        DecodeCase{"HalfOfALongFile", "bg_robot.ogg", 0.5, true, "its end is missing; it holds "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivane
