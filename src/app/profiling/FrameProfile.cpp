#include "app/profiling/FrameProfile.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>

namespace lumivane {

namespace {

const char* ClockName(ProfileClock clock) {
  switch (clock) {
    case ProfileClock::Gpu: return "gpu";
    case ProfileClock::Cpu: return "cpu";
    case ProfileClock::Issue: return "issue";
  }
  return "?";
}

double PerFrameOn(ProfileClock clock, const std::vector<ProfileEntry>& entries, const SegmentProfile& segment) {
  double total = 0;
  for (const ProfileEntry& entry : entries)
    if (entry.clock == clock) total += entry.totalMilliseconds;
  return segment.frames > 0 ? total / segment.frames : 0;
}

double PerFrame(const ProfileEntry& entry, const SegmentProfile& segment) {
  return segment.frames > 0 ? entry.totalMilliseconds / segment.frames : 0;
}

// Names are the program's own pass and step names; quotes and backslashes are escaped all the same.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void WriteCsv(const FrameProfile& profile, std::ostream& out) {
  out << "segment,frames,item,clock,calls,total_ms,ms_per_frame\n";
  for (const SegmentProfile& segment : profile)
    for (const ProfileEntry& entry : segment.entries)
      out << CsvField(segment.segment) << ',' << segment.frames << ',' << CsvField(entry.item) << ','
          << ClockName(entry.clock) << ',' << entry.calls << ',' << entry.totalMilliseconds << ','
          << PerFrame(entry, segment) << '\n';
}

void WriteJson(const FrameProfile& profile, std::ostream& out) {
  out << "{\"segments\": [";
  for (size_t s = 0; s < profile.size(); ++s) {
    const SegmentProfile& segment = profile[s];
    out << (s ? "," : "") << "\n  {\"segment\": " << JsonString(segment.segment) << ", \"frames\": " << segment.frames
        << ", \"items\": [";
    for (size_t e = 0; e < segment.entries.size(); ++e) {
      const ProfileEntry& entry = segment.entries[e];
      out << (e ? "," : "") << "\n    {\"name\": " << JsonString(entry.item) << ", \"clock\": \""
          << ClockName(entry.clock) << "\", \"calls\": " << entry.calls << ", \"total_ms\": " << entry.totalMilliseconds
          << ", \"ms_per_frame\": " << PerFrame(entry, segment) << "}";
    }
    out << "]}";
  }
  out << "\n]}\n";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void PrintProfileTable(const FrameProfile& profile, std::ostream& out) {
  out << "\npass and step times in milliseconds per frame (gpu: GL timer queries, cpu: the program's clock,\n"
         "issue: the frame thread's time in the pass's GL calls)\n";
  for (const SegmentProfile& segment : profile) {
    std::vector<ProfileEntry> entries = segment.entries;
    std::stable_sort(entries.begin(), entries.end(), [](const ProfileEntry& a, const ProfileEntry& b) {
      return a.totalMilliseconds > b.totalMilliseconds;
    });
    out << segment.segment << " (" << segment.frames << " frames, passes " << std::fixed << std::setprecision(2)
        << PerFrameOn(ProfileClock::Gpu, entries, segment) << " ms a frame, issued in "
        << PerFrameOn(ProfileClock::Issue, entries, segment) << ")\n";
    for (const ProfileEntry& entry : entries)
      out << "  " << std::left << std::setw(22) << entry.item << std::right << std::setw(5) << ClockName(entry.clock)
          << std::setw(8) << std::setprecision(2) << static_cast<double>(entry.calls) / segment.frames << " calls"
          << std::setw(10) << PerFrame(entry, segment) << " ms\n";
  }
}

bool IsProfileFileName(const std::filesystem::path& path) {
  return EndsWith(path.string(), ".csv") || EndsWith(path.string(), ".json");
}

bool WriteProfile(const FrameProfile& profile, const std::filesystem::path& path) {
  if (!IsProfileFileName(path)) {
    std::cerr << "profile file " << path.string() << ": the name must end in .csv or .json\n";
    return false;
  }
  std::ofstream out(path);
  if (EndsWith(path.string(), ".csv"))
    WriteCsv(profile, out);
  else
    WriteJson(profile, out);
  out.close();
  if (!out) {
    std::cerr << "profile file " << path.string() << ": could not be written\n";
    return false;
  }
  return true;
}

}  // namespace lumivane
