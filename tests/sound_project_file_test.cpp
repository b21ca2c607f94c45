/*
 * Checks the parser of the sound project format, the texts of the sound result codes and the
 * decoder of sound files. The parser tests pass a literal text through Parse, then compare either
 * the filled project or the complete error message. The result code tests compare descriptions and
 * the captured standard output. The decoder tests read files from the test data folder, except for
 * one FLAC file that is written and patched on the spot because its header has to lie about its
 * length.
 */
#include "sound/SoundProjectFile.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "sound/DecodedSound.h"
#include "sound/SoundResult.h"

namespace lumivane {
namespace {

// The text is parsed as if it came from a file called "souond.fev". That name is what the expected
// messages below begin with, so changing it here breaks all of them.
bool Parse(const std::string& text, SoundProjectFile& project, std::string& error) {
  std::istringstream stream(text);
  return ParseSoundProject(stream, "souond.fev", project, error);
}

// The text mixes what the parser has to tolerate: a byte order mark, both kinds of line end,
// indentation by blanks or a tab, trailing blanks, and a quote inside a comment that must not open
// a quoted word.
TEST(SoundProjectFileTest, ReadsGroupsEventsAndOptions) {
  const std::string text =
      "\xEF\xBB\xBF# Lumivane sound project\r\n"
      "\r\n"
      "   group kaz\r\n"
      "  # comment with a \"stray quote\n"
      "event \"start\" \"start.ogg\"\n"
      "\tevent \"Menuet L\" \"menuet l.ogg\" gain 0.8\n"
      "event neck1 neck.wav pitch 1.25 gain 2\n"
      "group \"second group\"\n"
      "event drop drop.flac   \n";
  SoundProjectFile project;
  std::string error;
  ASSERT_TRUE(Parse(text, project, error)) << error;
  ASSERT_EQ(project.groups.size(), 2u);
  const SoundGroupEntry& kaz = project.groups[0];
  EXPECT_EQ(kaz.name, "kaz");
  ASSERT_EQ(kaz.events.size(), 3u);

  struct Expected {
    std::string name, file;
    float gain, pitch;
    int line;
  };
  const Expected expected[] = {{"start", "start.ogg", 1.0f, 1.0f, 5},
                               {"Menuet L", "menuet l.ogg", 0.8f, 1.0f, 6},
                               {"neck1", "neck.wav", 2.0f, 1.25f, 7}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(kaz.events[i].name, expected[i].name);
    EXPECT_EQ(kaz.events[i].file, expected[i].file);
    EXPECT_FLOAT_EQ(kaz.events[i].gain, expected[i].gain);
    EXPECT_FLOAT_EQ(kaz.events[i].pitch, expected[i].pitch);
    EXPECT_EQ(kaz.events[i].line, expected[i].line);
  }
  EXPECT_EQ(project.groups[1].name, "second group");
  ASSERT_EQ(project.groups[1].events.size(), 1u);
  EXPECT_EQ(project.groups[1].events[0].file, "drop.flac");
}

// Comments and blank lines alone are a valid project, not an error.
TEST(SoundProjectFileTest, AnEmptyProjectHasNoGroups) {
  SoundProjectFile project;
  std::string error;
  ASSERT_TRUE(Parse("# nothing yet\n\n", project, error));
  EXPECT_TRUE(project.groups.empty());
}

// The error is the complete message, compared character by character, so a change of wording in
// the parser has to be repeated in the table.
struct MalformedCase {
  std::string text;
  std::string error;
};

class MalformedProjectTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedProjectTest, NamesTheFileTheLineAndTheProblem) {
  SoundProjectFile project;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().text, project, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, MalformedProjectTest,
    ::testing::Values(
        MalformedCase{"event start start.ogg\n", "souond.fev:1: event before any group"},
        MalformedCase{"group kaz\n\nsound start start.ogg\n", "souond.fev:3: unknown keyword \"sound\""},
        MalformedCase{"group\n", "souond.fev:1: group needs a name"},
        MalformedCase{"group kaz extra\n", "souond.fev:1: unexpected \"extra\" after the group name"},
        MalformedCase{"group kaz\ngroup kaz\n", "souond.fev:2: group \"kaz\" is declared twice"},
        MalformedCase{"group \"\"\n", "souond.fev:1: group name is empty"},
        MalformedCase{"group kaz\nevent start\n", "souond.fev:2: event needs a name and a sound file"},
        MalformedCase{"group kaz\nevent \"\" a.ogg\n", "souond.fev:2: event name is empty"},
        MalformedCase{"group kaz\nevent a \"\"\n", "souond.fev:2: sound file name is empty"},
        MalformedCase{"group kaz\nevent \"Menuet L a.ogg\n", "souond.fev:2: unterminated quote"},
        MalformedCase{"group kaz\nevent \"a\"b c.ogg\n", "souond.fev:2: missing blank after the closing quote"},
        MalformedCase{"group kaz\nevent a\"b c.ogg\n", "souond.fev:2: quote inside the bare word \"a\""},
        MalformedCase{"group kaz\nevent a a.ogg gain\n", "souond.fev:2: missing value after gain"},
        MalformedCase{"group kaz\nevent a a.ogg gain loud\n", "souond.fev:2: bad number \"loud\" for gain"},
        MalformedCase{"group kaz\nevent a a.ogg pitch 1.5x\n", "souond.fev:2: bad number \"1.5x\" for pitch"},
        MalformedCase{"group kaz\nevent a a.ogg gain inf\n", "souond.fev:2: bad number \"inf\" for gain"},
        MalformedCase{"group kaz\nevent a a.ogg gain -1\n", "souond.fev:2: gain must not be negative"},
        MalformedCase{"group kaz\nevent a a.ogg pitch 0\n", "souond.fev:2: pitch must be greater than 0"},
        MalformedCase{"group kaz\nevent a a.ogg gain 1 gain 2\n", "souond.fev:2: gain is given twice"},
        MalformedCase{"group kaz\nevent a a.ogg volume 1\n",
                      "souond.fev:2: unknown option \"volume\" (expected gain or pitch)"},
        MalformedCase{"group kaz\nevent a a.ogg\nevent a b.ogg\n",
                      "souond.fev:3: event \"a\" is declared twice in group \"kaz\""},
        // The file's own bytes are quoted printable: a damaged file cannot break the line.
        MalformedCase{"group kaz\nev\x1b[2J\xff\x07nt a a.ogg\n",
                      "souond.fev:2: unknown keyword \"ev\\x1b[2J\\xff\\x07nt\""}));

TEST(SoundResultTest, DescribesItsOwnCodesAndNoOthers) {
  EXPECT_STREQ(DescribeSoundResult(kSoundOk), "No errors.");
  EXPECT_STREQ(DescribeSoundResult(kSoundProjectNotFound), "The sound project file could not be opened.");
  for (int code : {-1, 11, 36, 1000}) EXPECT_STREQ(DescribeSoundResult(code), "Unknown error.") << code;
}

// Success returns true and prints nothing, so the captured text holds just the two failures. Code
// 77 has no description of its own and is still printed with its number.
TEST(SoundResultTest, CheckWritesTheErrorLineOnlyOnFailure) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(CheckSoundResult(kSoundOk));
  EXPECT_FALSE(CheckSoundResult(kSoundGroupNotFound));
  EXPECT_FALSE(CheckSoundResult(77));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\r\n\r\n\rFMOD error! (8) The event group was not found in the project.\n"
            "\n\r\n\r\n\rFMOD error! (77) Unknown error.\n");
}

const std::string kSoundData = std::string(LUMIVANE_TEST_DATA) + "/sound/";

// At 44100 frames per second, 4410 frames last 0.1 s and 13230 last 0.3 s. The files have one
// channel, so the number of samples equals the number of frames.
TEST(DecodedSoundTest, DecodesWaveAndVorbisIntoSixteenBitSamples) {
  struct Case {
    const char* file;
    size_t frames;
  };
  for (const Case& file : {Case{"tone_short.wav", 4410}, Case{"tone_long.ogg", 13230}}) {
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(DecodeSoundFile(kSoundData + file.file, sound, error)) << error;
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.samples.size(), file.frames) << file.file;
  }
}

// The wording is left open here; what counts is that a false result comes with some text in error.
TEST(DecodedSoundTest, ReportsFilesItCannotDecode) {
  for (const char* file : {"not_a_sound.ogg", "no_such_file.wav"}) {
    DecodedSound sound;
    std::string error;
    EXPECT_FALSE(DecodeSoundFile(kSoundData + file, sound, error)) << file;
    EXPECT_FALSE(error.empty()) << file;
  }
}

// A FLAC file of 4410 frames whose header claims 2^36 - 1 frames (the largest count it can hold).
std::string WriteFlacClaimingTooManyFrames() {
  const std::string path = testing::TempDir() + "claims_too_many_frames.flac";
  // When writing, libsndfile takes the rate, the channel count and the format from this struct, so
  // they must be set before sf_open.
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  const std::vector<short> tone(4410, 1000);
  sf_writef_short(file, tone.data(), static_cast<sf_count_t>(tone.size()));
  // Closing completes the file on disk; the bytes read back below would otherwise be unfinished.
  sf_close(file);

  std::vector<char> bytes;
  {
    // The inner block closes the reader before the same path is opened for writing.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // "fLaC", the block header, then the stream info whose bytes 21 to 25 end in the frame count.
  bytes[21] = static_cast<char>(bytes[21] | 0x0f);
  // The frame count is 36 bits wide: the low four bits of byte 21 and these four whole bytes. All
  // set, they give 2^36 - 1 = 68719476735. The high half of byte 21 belongs to the sample format
  // and is kept by the OR above.
  for (int i = 22; i <= 25; ++i) bytes[i] = static_cast<char>(0xff);
  // The temporary stream is closed at the end of this statement, so the file is complete when its
  // path is returned.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Damage is not failure: decoding returns true, keeps the frames that exist and describes the gap
// in damage. A buffer sized from the header would need about 137 GB for 16-bit samples, so the
// declared count cannot be taken at its word.
TEST(DecodedSoundTest, AHeaderClaimingMoreFramesThanTheFileHoldsDecodesWhatItHolds) {
  DecodedSound sound;
  std::string error;
  ASSERT_TRUE(DecodeSoundFile(WriteFlacClaimingTooManyFrames(), sound, error)) << error;
  EXPECT_EQ(sound.samples.size(), 4410u);
  EXPECT_EQ(sound.damage, "it holds 4410 of the 68719476735 frames its header declares");
}

// The counterpart of the test above: damage stays empty when the header and the content agree.
TEST(DecodedSoundTest, AWholeFileReportsNoDamage) {
  DecodedSound sound;
  std::string error;
  ASSERT_TRUE(DecodeSoundFile(kSoundData + "tone_short.wav", sound, error)) << error;
  EXPECT_EQ(sound.damage, "");
}

}  // namespace
}  // namespace lumivane
