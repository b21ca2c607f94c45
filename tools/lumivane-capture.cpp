// Plays the demo on a fixed frame delta instead of the window system's clock, writes PNG
// pictures of the frames at the times asked for, presses scripted keys through the demo's own
// handlers, and ends with per-frame timing statistics by demo segment.
//
//   lumivane-capture [--at T1,T2,...] [--key T:KEY[:SECONDS]]... [--delta SECONDS]
//                    [--until SECONDS] [--out DIRECTORY] [--profile FILE.csv|FILE.json]
//                    [--video FILE] [--wav FILE] [--fps N] [--size WxH] [--from SECONDS] [--quality CRF]
//                    [--wall-clock] [--jobs N | --chunk K/N]
//   lumivane-capture --join PART... --video FILE [--wav FILE]
//
// --wall-clock plays on the real time of each frame, as the demo does, and ends with the frames
// a second per stretch that the demo's window title shows.
// --video and --wav record the frames and the sound on the fixed clock of 1 / N s a frame.
// --from S reaches S at once: the frames before it run their simulations only (the last few are
// drawn), so pictures, recordings and profiles start there.
// --jobs N records in chunks, each from a fast start in a process of its own, N at a time, and
// joins their parts; --chunk K/N records one part, --join makes the recording of the parts.
// Run it from build/ like the demo (the content paths are "../shader/" and so on).

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/seek/DemoSeek.h"
#include "app/startup/Demo.h"
#include "app/timeline/DemoSegments.h"
#include "app/timeline/FrameClock.h"
#include "app/profiling/FrameProfile.h"
#include "app/frame/FrameComposition.h"
#include "app/input/Input.h"
#include "app/profiling/PassProfiler.h"
#include "app/setup/SceneObjects.h"
#include "app/timeline/TimeSource.h"
#include "arguments/SecondsArgument.h"
#include "capture/ChunkedRecording.h"
#include "capture/ContentDigest.h"
#include "capture/DemoRecorder.h"
#include "capture/FrameRateReport.h"
#include "capture/PartJoin.h"
#include "core/Shader.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {
namespace {

struct ScriptedKey {
  double time = 0;
  int key = 0;
  double holdSeconds = 0;  // 0: released after one frame
  char name = 0;
};

struct Options {
  std::vector<double> captureTimes;
  std::vector<ScriptedKey> keys;
  double delta = 1.0 / 30.0;
  std::optional<double> until;
  std::filesystem::path outputDirectory = ".";
  std::optional<std::filesystem::path> profileFile;
  double from = 0;  // the frames before it only simulate
  RecordingOptions recording;
  bool deltaGiven = false;
  bool fpsGiven = false;
  bool wallClock = false;
  std::optional<int> jobs;                   // --jobs N
  std::optional<std::pair<int, int>> chunk;  // --chunk K/N
  std::vector<std::filesystem::path> joinParts;
  std::string keyScript;        // the --key values, which change what the frames show
  std::set<std::string> given;  // the options on the command line
  // What a chunk of this recording is given: these arguments without --video, --wav and --jobs.
  std::vector<std::string> chunkArguments;
  bool Records() const { return recording.video || recording.wave; }
};

// The demo's content, as it reads it from build/: what a recording's parts must agree on.
const std::vector<std::filesystem::path> kContentFolders = {"../shader", "../Model", "../sound", "../video"};
// A chunk's share of frames below which chunks cost more in start-ups than they save.
constexpr int kShortestChunkFrames = 600;
// Chunks for each process at a time, at most: the cuts' costs are estimates, and with more chunks
// than processes the ones that end early take on the rest.
constexpr int kChunksPerJob = 3;
// Cores for each process at a time by default. Measured on an idle 15-core machine (the whole
// recording): 2 processes 127 s, 3 103 s, 4 98 s, 5 92 s, 6 89 s, 7 83-88 s, 10 88 s (1 process
// 287 s on a busier day); on 4 cores 2 processes 249 s. Past 7 processes the cores are what
// limits, and each process holds about 0.9 GB, so one for every 2 cores.
constexpr int kCoresPerChunk = 2;

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "lumivane-capture: " << problem << "\n"
            << "usage: lumivane-capture [--at T1,T2,...] [--key T:KEY[:SECONDS]]... [--delta SECONDS]\n"
            << "                        [--until SECONDS] [--out DIRECTORY] [--profile FILE.csv|FILE.json]\n"
            << "                        [--video FILE] [--wav FILE] [--fps N] [--size WxH] [--from SECONDS]\n"
            << "                        [--quality CRF] [--wall-clock] [--jobs N | --chunk K/N]\n"
            << "       lumivane-capture --join PART... --video FILE [--wav FILE]\n"
            << "KEY is one of 0-9, Q, E, W, S, A, D, +, -\n";
  std::exit(2);
}

double ParseSeconds(const std::string& text, const std::string& what) {
  if (const std::optional<double> seconds = ParseSecondsArgument(text)) return *seconds;
  Usage("bad " + what + " \"" + text + "\" (" + SecondsArgumentRule() + ")");
}

int ParseCount(const std::string& text, const std::string& what, int smallest, int largest) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size() && value >= smallest && value <= largest) return value;
  } catch (const std::exception&) {
  }
  Usage("bad " + what + " \"" + text + "\" (a whole number from " + std::to_string(smallest) + " to " +
        std::to_string(largest) + ")");
}

// yuv420p pictures need even sides.
void ParseSize(const std::string& text, RecordingOptions& recording) {
  const auto x = text.find('x');
  if (x == std::string::npos) Usage("bad --size \"" + text + "\" (WIDTHxHEIGHT)");
  recording.width = ParseCount(text.substr(0, x), "width", 2, 8192);
  recording.height = ParseCount(text.substr(x + 1), "height", 2, 8192);
  if (recording.width % 2 || recording.height % 2) Usage("--size " + text + ": width and height must be even");
}

std::optional<int> KeyCode(char name) {
  static const std::map<char, int> codes = {
      {'Q', GLFW_KEY_Q}, {'E', GLFW_KEY_E}, {'W', GLFW_KEY_W}, {'S', GLFW_KEY_S},
      {'A', GLFW_KEY_A}, {'D', GLFW_KEY_D}, {'+', GLFW_KEY_EQUAL}, {'-', GLFW_KEY_MINUS}};
  if (name >= '0' && name <= '9') return GLFW_KEY_0 + (name - '0');
  const auto found = codes.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name))));
  if (found == codes.end()) return std::nullopt;
  return found->second;
}

ScriptedKey ParseKey(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) Usage("bad --key \"" + text + "\" (T:KEY[:SECONDS])");
  ScriptedKey key;
  key.time = ParseSeconds(text.substr(0, colon), "key time");
  const std::string rest = text.substr(colon + 1);
  const auto hold = rest.find(':');
  const std::string name = rest.substr(0, hold);
  const std::optional<int> code = name.size() == 1 ? KeyCode(name[0]) : std::nullopt;
  if (!code) Usage("unknown key \"" + name + "\"");
  key.key = *code;
  key.name = name[0];
  if (hold != std::string::npos) key.holdSeconds = ParseSeconds(rest.substr(hold + 1), "hold time");
  return key;
}

// Every item counts, an empty one too ("1,", ",1").
std::vector<double> ParseTimes(const std::string& list) {
  std::vector<double> times;
  for (size_t start = 0;;) {
    const size_t comma = list.find(',', start);
    times.push_back(ParseSeconds(list.substr(start, comma - start), "capture time"));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::sort(times.begin(), times.end());
  return times;
}

std::pair<int, int> ParseChunk(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) Usage("bad --chunk \"" + text + "\" (K/N: chunk K of N, from 1)");
  const int chunks = ParseCount(text.substr(slash + 1), "number of chunks", 1, 10000);
  return {ParseCount(text.substr(0, slash), "chunk", 1, chunks), chunks};
}

void CheckJoin(const Options& options) {
  if (!options.recording.video) Usage("--join needs --video FILE, the recording to make of the parts");
  for (const std::string& option : options.given)
    if (option != "--join" && option != "--video" && option != "--wav")
      Usage("--join goes with --video and --wav only, not " + option);
}

// A recording in chunks takes what a recording in one process does, less what is seen as it plays.
void CheckChunked(const Options& options, const std::string& how) {
  if (!options.recording.video) Usage(how + " needs --video FILE");
  for (const char* option : {"--at", "--profile", "--wall-clock"})
    if (options.given.count(option)) Usage(how + " goes without " + option);
  if (options.chunk && options.jobs) Usage("--chunk goes without --jobs");
  if (options.chunk && options.recording.wave) Usage("--chunk goes without --wav (the join writes the sound track)");
}

// Frames from..until of the recording, cut into N chunks: this process records chunk K only.
void MakeChunk(Options& options) {
  const auto [chunk, chunks] = *options.chunk;
  RecordingOptions& recording = options.recording;
  const FrameSpan whole = FramesBetween(recording.from, recording.until, recording.framesPerSecond);
  if (chunks > whole.Count())
    Usage("--chunk " + std::to_string(chunk) + "/" + std::to_string(chunks) + ": the recording has only " +
          std::to_string(whole.Count()) + " frames");
  RecordingPart part;
  part.chunk = chunk;
  part.chunks = chunks;
  part.recording = whole;
  part.frames = ChunksOf(whole, chunks, recording.framesPerSecond)[chunk - 1];
  part.framesPerSecond = recording.framesPerSecond;
  part.quality = recording.quality;
  part.content = ContentDigest(kContentFolders, options.keyScript);
  recording.from = options.from = FrameTime(part.frames.first, part.framesPerSecond);
  recording.until = FrameTime(part.frames.end, part.framesPerSecond);
  options.until = recording.until;
  recording.part = part;
}

// --jobs N, else by default one chunk for every few cores, none shorter than a few hundred frames,
// where nothing asks for a single process.
int ChooseJobs(const Options& options) {
  if (options.jobs) return *options.jobs;
  if (!options.recording.video || options.chunk || options.given.count("--at") || options.given.count("--profile") ||
      options.wallClock)
    return 1;
  const FrameSpan whole =
      FramesBetween(options.recording.from, options.recording.until, options.recording.framesPerSecond);
  return std::clamp(std::min(UsableCores() / kCoresPerChunk, whole.Count() / kShortestChunkFrames), 1, 64);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    options.given.insert(option);
    if (option == "--wall-clock") {
      options.wallClock = true;
      options.chunkArguments.push_back(option);
      continue;
    }
    if (i + 1 >= argc) Usage(option + " needs a value");
    if (option == "--join") {
      while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) options.joinParts.push_back(argv[++i]);
      continue;
    }
    const std::string value = argv[++i];
    if (option != "--video" && option != "--wav" && option != "--jobs")
      options.chunkArguments.insert(options.chunkArguments.end(), {option, value});
    if (option == "--at") {
      options.captureTimes = ParseTimes(value);
    } else if (option == "--key") {
      options.keys.push_back(ParseKey(value));
      options.keyScript += value + " ";
    } else if (option == "--delta") {
      options.delta = ParseSeconds(value, "frame delta");
      if (options.delta <= 0) Usage("bad frame delta \"" + value + "\" (above 0)");
      options.deltaGiven = true;
    } else if (option == "--until") {
      options.until = ParseSeconds(value, "end time");
    } else if (option == "--out") {
      options.outputDirectory = value;
    } else if (option == "--profile") {
      if (!IsProfileFileName(value)) Usage("--profile needs a file name ending in .csv or .json");
      options.profileFile = value;
    } else if (option == "--video") {
      options.recording.video = value;
    } else if (option == "--wav") {
      options.recording.wave = value;
    } else if (option == "--fps") {
      options.recording.framesPerSecond = ParseCount(value, "frame rate", 1, 1000);
      options.fpsGiven = true;
    } else if (option == "--size") {
      ParseSize(value, options.recording);
    } else if (option == "--from") {
      options.from = ParseSeconds(value, "start time");
    } else if (option == "--quality") {
      options.recording.quality = ParseCount(value, "quality", 0, 51);
    } else if (option == "--jobs") {
      options.jobs = ParseCount(value, "number of jobs", 1, 64);
    } else if (option == "--chunk") {
      options.chunk = ParseChunk(value);
    } else {
      Usage("unknown option " + option);
    }
  }
  if (options.deltaGiven && (options.fpsGiven || options.Records()))
    Usage("--delta goes without --fps, --video and --wav (they step 1 / N s a frame)");
  if (options.wallClock && (options.deltaGiven || options.fpsGiven || options.Records()))
    Usage("--wall-clock goes without --delta, --fps, --video and --wav (its frames take the time they take)");
  if (options.fpsGiven || options.Records()) options.delta = 1.0 / options.recording.framesPerSecond;
  if (!options.captureTimes.empty() && options.captureTimes.front() < options.from)
    Usage("--at times must not come before --from");
  if (options.until && *options.until < options.from) Usage("--from must not come after --until");
  if (options.Records()) {
    options.recording.from = options.from;
    options.recording.until = options.until.value_or(140.0);
    if (options.recording.from >= options.recording.until) Usage("--from must come before --until");
  }
  if (!options.joinParts.empty() || options.given.count("--join")) CheckJoin(options);
  if (options.jobs > 1) CheckChunked(options, "--jobs");
  if (options.chunk) {
    CheckChunked(options, "--chunk");
    MakeChunk(options);
  }
  return options;
}

// Keys the script holds, read by the demo's handlers instead of the window's keyboard.
class ScriptedKeyboard : public KeyboardState {
 public:
  bool IsHeld(int key) const override { return held_.count(key) > 0; }
  void Press(int key) { held_.insert(key); }
  void Release(int key) { held_.erase(key); }

 private:
  std::set<int> held_;
};

// The window's back buffer as an RGB PNG, top row first.
bool WritePicture(const std::filesystem::path& path) {
  constexpr int kSize = 800;
  std::vector<unsigned char> pixels(kSize * kSize * 3);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(path.string().c_str(), kSize, kSize, 3, pixels.data(), kSize * 3) != 0;
}

std::string PictureName(double time) {
  std::ostringstream name;
  name << "capture-" << std::fixed << std::setprecision(2) << std::setw(6) << std::setfill('0') << time << ".png";
  return name.str();
}

void PrintStatistics(const std::map<std::string, std::vector<double>>& byName) {
  std::cout << "\nframe times in milliseconds (wall clock, per demo segment)\n";
  std::cout << std::left << std::setw(26) << "segment" << std::right << std::setw(8) << "frames" << std::setw(10)
            << "mean" << std::setw(10) << "median" << std::setw(10) << "p95" << std::setw(10) << "max" << "\n";
  for (const DemoSegment& segment : DemoSegments()) {
    const auto found = byName.find(segment.name);
    if (found == byName.end()) continue;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    const auto at = [&](double fraction) { return times[static_cast<size_t>(fraction * (times.size() - 1))]; };
    std::cout << std::left << std::setw(26) << segment.name << std::right << std::setw(8) << times.size()
              << std::fixed << std::setprecision(1) << std::setw(10) << sum / times.size() << std::setw(10)
              << at(0.5) << std::setw(10) << at(0.95) << std::setw(10) << times.back() << "\n";
  }
}

// The scripted keys, pressed and released through the demo's handlers where the window's key
// events arrive: after the buffer swap.
class KeyScript {
 public:
  KeyScript(const Options& options, GLFWwindow* window, ScriptedKeyboard& keyboard)
      : keys_(options.keys), delta_(options.delta), window_(window), keyboard_(keyboard),
        pressed_(keys_.size(), false), releaseAtFrame_(keys_.size(), -1) {}

  void AfterFrame(int frame, double time) {
    for (size_t k = 0; k < keys_.size(); ++k) {
      const ScriptedKey& key = keys_[k];
      if (!pressed_[k] && time >= key.time) {
        pressed_[k] = true;
        keyboard_.Press(key.key);
        OnKey(window_, key.key, 0, GLFW_PRESS, 0);
        std::cout << "key " << key.name << " pressed at T = " << time << "\n";
        releaseAtFrame_[k] = frame + std::max(1, static_cast<int>(key.holdSeconds / delta_ + 0.5));
      } else if (releaseAtFrame_[k] == frame) {
        keyboard_.Release(key.key);
        OnKey(window_, key.key, 0, GLFW_RELEASE, 0);
      }
    }
  }

 private:
  const std::vector<ScriptedKey>& keys_;
  double delta_;
  GLFWwindow* window_;
  ScriptedKeyboard& keyboard_;
  std::vector<bool> pressed_;
  std::vector<int> releaseAtFrame_;
};

// The pictures asked for, each of the first frame that reaches its time.
class PictureTimes {
 public:
  explicit PictureTimes(const Options& options) : times_(options.captureTimes), directory_(options.outputDirectory) {}

  // After a frame, before the swap; the number of pictures that could not be written.
  int Take(double time) {
    int failures = 0;
    while (next_ < times_.size() && time >= times_[next_] - 1e-6) {
      const std::filesystem::path path = directory_ / PictureName(times_[next_]);
      if (WritePicture(path)) {
        std::cout << "picture " << path.string() << " at T = " << time << "\n";
      } else {
        std::cerr << "lumivane-capture: could not write " << path.string() << "\n";
        ++failures;
      }
      ++next_;
    }
    return failures;
  }

 private:
  const std::vector<double>& times_;
  std::filesystem::path directory_;
  size_t next_ = 0;
};

double DemoTime() { return Scene().renderer->time; }

// Up to the frame at --from, which the pictures and the recording then start with. Its frame is
// left in the back buffer.
void StartFast(const Options& options, ManualTimeSource& clock, KeyScript& keys) {
  const auto begin = std::chrono::steady_clock::now();
  // Half a frame early: the frame at the time itself is the last, however T's float sum rounds.
  FastForwardOn(clock, options.from - options.delta / 2, options.delta,
                [&keys](double time) { keys.AfterFrame(FrameCounter() - 1, time); });
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  std::ostringstream seconds;
  seconds << std::fixed << std::setprecision(1) << took.count();
  std::cout << "fast start to T = " << DemoTime() << " in " << seconds.str() << " s" << std::endl;
}

int Capture(const Options& options, GLFWwindow* window) {
  std::unique_ptr<DemoRecorder> recorder;
  if (options.Records()) {
    std::string error;
    recorder = DemoRecorder::Create(options.recording, error);
    if (!recorder) {
      std::cerr << "lumivane-capture: " << error << "\n";
      return 1;
    }
  }
  std::filesystem::create_directories(options.outputDirectory);
  // The frame clock treats a timestamp of 0 as "no frame yet", so the fixed clock starts at 1.
  ManualTimeSource clock(1.0);
  WindowSystemTimeSource wallClock;
  if (options.wallClock)
    SetFrameTimeSource(wallClock);
  else
    SetFrameTimeSource(clock);
  FrameRateReport frameRates;
  ScriptedKeyboard keyboard;
  SetKeyboardState(&keyboard);
  std::unique_ptr<Shader> minimal = StartUp();
  if (!minimal) return 1;

  const double lastPicture = options.captureTimes.empty() ? 0.0 : options.captureTimes.back();
  const double until = options.Records() ? std::max(options.recording.until, lastPicture)
                                         : options.until.value_or(options.captureTimes.empty() ? 140.0 : lastPicture);
  KeyScript keys(options, window, keyboard);
  PictureTimes pictures(options);
  int failures = 0;
  std::string recordingError;
  // After a frame, before the swap: its pictures and its place in the recording.
  const auto keepFrame = [&](int frame, double time) {
    failures += pictures.Take(time);
    return !recorder || recorder->AddFrame(frame, time, recordingError);
  };
  const auto finished = [&](int frame, double time) {
    return time >= until - 1e-6 && (!recorder || recorder->HasAllFrames(frame));
  };
  int frame = 0;
  bool going = true;
  if (options.from > 0) {
    StartFast(options, clock, keys);
    if (options.wallClock) DemoFrameClock().ContinueOn(wallClock);  // the fast start ran on the fixed clock
    if (recorder) recorder->AddSoundsInProgress(SoundsPlayingNow());
    frame = FrameCounter() - 1;
    going = keepFrame(frame, DemoTime()) && !finished(frame, DemoTime());
    glfwSwapBuffers(window);
    ++frame;
  }

  // Timing every pass flushes after it and queries timers, which costs a recording and a run on
  // the wall clock some percent: those are timed only when a profile file is asked for.
  const bool profiling = options.profileFile || !(options.Records() || options.wallClock);
  PassProfiler profiler;
  if (profiling) {
    Scene().renderer->setPassObserver(&profiler);
    SetStepProfiler(&profiler);
  }
  std::map<std::string, std::vector<double>> frameTimes;
  for (; going; ++frame) {
    if (frame > 0) clock.Advance(options.delta);
    const auto begin = std::chrono::steady_clock::now();
    RunFrame();
    const double time = DemoTime();
    frameRates.Add(time, Scene().renderer->deltaTime);
    if (!keepFrame(frame, time)) break;
    glfwSwapBuffers(window);
    keys.AfterFrame(frame, time);
    glfwPollEvents();
    FinishFrame(window);
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    frameTimes[SegmentOf(time)].push_back(elapsed);
    profiler.finishFrame(SegmentOf(time));
    if (finished(frame, time)) break;
  }
  if (recorder && (!recordingError.empty() || !recorder->Finish(recordingError))) {
    std::cerr << "\nlumivane-capture: " << recordingError << "\n";
    ++failures;
  }
  PrintStatistics(frameTimes);
  if (profiling) PrintProfileTable(profiler.profile(), std::cout);
  if (options.wallClock) frameRates.Print(std::cout);
  if (options.profileFile && !WriteProfile(profiler.profile(), *options.profileFile)) ++failures;
  SetStepProfiler(nullptr);
  Scene().renderer->setPassObserver(nullptr);
  ShutDown();
  SetKeyboardState(nullptr);
  return failures == 0 ? 0 : 1;
}

int Join(const Options& options) {
  std::string error;
  if (!JoinRecordingParts(options.joinParts, *options.recording.video, options.recording.wave, error)) {
    std::cerr << "lumivane-capture: " << error << "\n";
    return 1;
  }
  return 0;
}

int RecordSideBySide(const Options& options, int jobs) {
  ChunkedRecordingSettings settings;
  settings.video = *options.recording.video;
  settings.wave = options.recording.wave;
  settings.framesPerSecond = options.recording.framesPerSecond;
  settings.frames = FramesBetween(options.recording.from, options.recording.until, settings.framesPerSecond);
  settings.jobs = std::min(jobs, settings.frames.Count());
  settings.chunks = std::clamp(settings.frames.Count() / kShortestChunkFrames, settings.jobs,
                               std::min(settings.jobs * kChunksPerJob, settings.frames.Count()));
  settings.chunkCommand = {std::filesystem::read_symlink("/proc/self/exe").string()};
  settings.chunkCommand.insert(settings.chunkCommand.end(), options.chunkArguments.begin(),
                               options.chunkArguments.end());
  return lumivane::RecordInChunks(settings);
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  const lumivane::Options options = lumivane::ParseOptions(argc, argv);
  if (options.given.count("--join")) return lumivane::Join(options);
  if (const int jobs = lumivane::ChooseJobs(options); jobs > 1) return lumivane::RecordSideBySide(options, jobs);
  glfwInit();
  GLFWwindow* window = lumivane::OpenDemoWindow();
  if (!window) {
    std::cerr << "Failed to initialize OpenGL window.\n";
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  const int exitCode = lumivane::Capture(options, window);
  glfwTerminate();
  return exitCode;
}
