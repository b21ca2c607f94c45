#include <gtest/gtest.h>

#include "app/timeline/SoundEvent.h"
#include "sound/SoundManager.h"
#include "sound/SoundResult.h"
#include "support/OpenAlTestOutput.h"

namespace lumivane {
namespace {

// The only output OpenAL may use writes into a folder that does not exist: no device opens.
TEST(SoundWithoutDeviceTest, ReportsTheDeviceAndRunsSilently) {
  test::ConfigureOpenAl("drivers=wave\n[wave]\nfile=/nonexistent-lumivane-folder/out.wav\n");
  SoundManager manager(std::string(LUMIVANE_TEST_DATA) + "/sound/clean/");
  SoundEvent start(0.1f, "start");

  testing::internal::CaptureStdout();
  manager.Init();
  manager.ResolveEvents({&start});
  const std::string lines = testing::internal::GetCapturedStdout();

  EXPECT_EQ(lines, "0\n\n\r\n\r\n\rFMOD error! (1) " + std::string(DescribeSoundResult(kSoundNoDevice)) +
                       "\n1\nstart\ngroup3d: kaz\nperfect\n1++++\n");
  EXPECT_EQ(start.Handle(), nullptr);
  start.Fire();
}

}  // namespace
}  // namespace lumivane
