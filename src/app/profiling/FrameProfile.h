#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace lumivane {

// Gpu: a GL timer query around a pass. Cpu: the program's own step on its clock. Issue: the frame
// thread's time inside a pass's GL calls, where a software rasterizer shades and bins vertices.
enum class ProfileClock { Gpu, Cpu, Issue };

// What one pass or simulation step cost over a segment of the demo.
struct ProfileEntry {
  std::string item;
  ProfileClock clock = ProfileClock::Gpu;
  int calls = 0;
  double totalMilliseconds = 0;
};

struct SegmentProfile {
  std::string segment;
  int frames = 0;
  std::vector<ProfileEntry> entries;  // in the order the frames first reached them
};

using FrameProfile = std::vector<SegmentProfile>;

// Per segment, the passes and steps by cost per frame, largest first.
void PrintProfileTable(const FrameProfile& profile, std::ostream& out);
// CSV when the name ends in ".csv", JSON when it ends in ".json".
bool IsProfileFileName(const std::filesystem::path& path);
// Writes the profile in the format its extension names; false (and a message naming the file on
// standard error) when it cannot.
bool WriteProfile(const FrameProfile& profile, const std::filesystem::path& path);

}  // namespace lumivane
