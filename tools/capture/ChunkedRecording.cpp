/*
 * Splits a recording into chunks, runs a child process for each with a limit on how many run
 * together, and joins their part files into the video. RecordInChunks sets up the signal handlers
 * and the parts folder, then hands over to ChunkRun, whose loop starts waiting chunks, polls their
 * pipes, checks for ended processes and updates the progress line. A stop signal sets stopSignal,
 * which is looked at between steps. Cleaning up rests on destructors: the processes go first, then
 * the folder, and the old handlers come back last.
 */
#include "capture/ChunkedRecording.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "capture/ChunkProcess.h"
#include "capture/PartJoin.h"
#include "capture/ProgressLine.h"
#include "capture/RecordingPart.h"

namespace lumivane {
namespace {

// How often a chunk writes its progress line to us.
constexpr const char* kChunkProgressSeconds = "0.5";

// Zero means no stop was asked for. A handler can interrupt the code at any point, so it does no
// more than store into this type, which the language lets it write; ending processes and removing
// files is left to the normal flow.
volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// Ctrl-C, a kill or a closed terminal end the chunks and remove the parts before we go.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~StopSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> previous_{};
};

// A folder beside the video for the parts, removed with everything in it.
class PartsFolder {
 public:
  explicit PartsFolder(const std::filesystem::path& video) {
    std::string pattern = video.string() + ".chunks-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern is the folder's real name only after the call.
    // On failure path_ stays empty, which is what RecordInChunks tests.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PartsFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Chunk {
  int number = 1;  // from 1
  FrameSpan frames;
  std::unique_ptr<ChunkProcess> process;
  int lastFrame = -1;  // the last frame it reported
  bool done = false;

  // Reported frames are numbered on the demo's count, not from the chunk's start. With frames 100
  // to 200 (exclusive), a report of 149 gives 149 + 1 - 100 = 50. Before the first report, -1
  // gives -100, clamped to 0; a recorder that plays on past its end for the mixing lag is held at
  // the span's count.
  int FramesDone() const {
    if (done) return frames.Count();
    return std::clamp(lastFrame + 1 - frames.first, 0, frames.Count());
  }
};

// "frame 1234/8400, T = ..." from a chunk's progress line.
void ReadProgress(const std::string& line, Chunk& chunk) {
  int frame = 0, total = 0;
  if (std::sscanf(line.c_str(), "frame %d/%d", &frame, &total) == 2) chunk.lastFrame = frame;
}

// llvmpipe's rasterizer threads and the compute threads of each chunk: the cores shared out,
// unless the caller set them.
std::map<std::string, std::string> ChunkEnvironment(int slot, int jobs) {
  const int cores = UsableCores();
  // Ten cores and four jobs give 2 each with 2 left over, so slots 0 and 1 get 3 threads and slots
  // 2 and 3 get 2. With fewer cores than jobs the share is still 1. jobs must not be 0.
  const int share = std::max(1, cores / jobs + (slot < cores % jobs ? 1 : 0));
  std::map<std::string, std::string> environment = {{"LUMIVANE_PROGRESS_SECONDS", kChunkProgressSeconds}};
  for (const char* name : {"LP_NUM_THREADS", "OMP_NUM_THREADS"})
    if (!std::getenv(name)) environment[name] = std::to_string(share);
  return environment;
}

std::vector<std::string> ChunkCommand(const ChunkedRecordingSettings& settings, const std::filesystem::path& video,
                                      int chunk) {
  std::vector<std::string> command = settings.chunkCommand;
  command.insert(command.end(),
                 {"--video", video.string(), "--chunk", std::to_string(chunk) + "/" + std::to_string(settings.chunks)});
  return command;
}

// Owns the chunks and their processes for one run. Destroying it ends those still running through
// ChunkProcess's destructor, so an early return from Run needs no clean-up of its own. It keeps a
// reference to the settings, which have to outlive it.
class ChunkRun {
 public:
  ChunkRun(const ChunkedRecordingSettings& settings, const std::filesystem::path& folder)
      : settings_(settings), video_(folder / settings.video.filename()), progress_(stdout, settings.frames.end) {}

  // False with error set when a chunk fails or a signal stops the run.
  bool Run(std::string& error) {
    const std::vector<FrameSpan> spans = ChunksOf(settings_.frames, settings_.chunks, settings_.framesPerSecond);
    for (int k = 1; k <= settings_.chunks; ++k) {
      Chunk chunk;
      chunk.number = k;
      chunk.frames = spans[k - 1];
      chunks_.push_back(std::move(chunk));
    }
    // With four chunks this holds 3, 2, 1, 0, and StartWaiting takes from the front, so chunk 4
    // goes first.
    for (int k = settings_.chunks; k >= 1; --k) waiting_.push_back(k - 1);
    while (!AllDone()) {
      if (stopSignal) {
        error = std::string("stopped by ") + strsignal(stopSignal) + "; the parts are removed";
        return false;
      }
      if (!StartWaiting(error)) return false;
      WaitForOutput();
      if (!CheckEnded(error)) return false;
      progress_.Update(settings_.frames.first + FramesDone(), Note());
    }
    progress_.Finish(settings_.frames.end, Note());
    return true;
  }

  std::vector<std::filesystem::path> Parts() const {
    std::vector<std::filesystem::path> parts;
    for (const Chunk& chunk : chunks_) parts.push_back(PartPath(video_, chunk.number, settings_.chunks));
    return parts;
  }

 private:
  bool AllDone() const {
    return std::all_of(chunks_.begin(), chunks_.end(), [](const Chunk& chunk) { return chunk.done; });
  }

  int FramesDone() const {
    int done = 0;
    for (const Chunk& chunk : chunks_) done += chunk.FramesDone();
    return done;
  }

  std::string Note() const {
    return std::to_string(settings_.chunks) + " chunks, " + std::to_string(settings_.jobs) + " at a time";
  }

  // process is kept after a chunk ends, so done has to be tested too; otherwise finished chunks
  // would hold their places and the waiting ones would not start.
  int Running() const {
    return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(),
                                          [](const Chunk& chunk) { return chunk.process && !chunk.done; }));
  }

  bool StartWaiting(std::string& error) {
    while (!waiting_.empty() && Running() < settings_.jobs) {
      Chunk& chunk = chunks_[static_cast<size_t>(waiting_.front())];
      waiting_.erase(waiting_.begin());
      // started_ counts every start, so the slots go round: with three jobs, starts 0 to 5 get
      // slots 0, 1, 2, 0, 1, 2.
      chunk.process = std::make_unique<ChunkProcess>(ChunkCommand(settings_, video_, chunk.number),
                                                     ChunkEnvironment(started_++ % settings_.jobs, settings_.jobs));
      if (!chunk.process->Started()) {
        error = "cannot start a process for chunk " + std::to_string(chunk.number);
        return false;
      }
    }
    return true;
  }

  void WaitForOutput() {
    std::vector<pollfd> fds;
    for (const Chunk& chunk : chunks_)
      if (chunk.process)
        for (int fd : {chunk.process->OutputFd(), chunk.process->ErrorFd()})
          if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    // The 250 ms limit lets Run's loop come round to notice a stop signal or an ended process even
    // when no chunk writes. When a signal interrupts poll, it returns -1 and takes the same way
    // out.
    if (fds.empty() || poll(fds.data(), fds.size(), 250) <= 0) return;
    for (Chunk& chunk : chunks_) {
      if (!chunk.process) continue;
      for (const pollfd& fd : fds) {
        // POLLHUP counts as readable because the end of a pipe is found by reading it; left
        // unread, it would make later polls return at once.
        if (!(fd.revents & (POLLIN | POLLHUP))) continue;
        if (fd.fd == chunk.process->OutputFd()) {
          for (const std::string& line : chunk.process->ReadOutput()) ReadProgress(line, chunk);
        } else if (fd.fd == chunk.process->ErrorFd()) {
          chunk.process->ReadErrors();
        }
      }
    }
  }

  // A chunk is done when it has ended well and closed its output.
  bool CheckEnded(std::string& error) {
    for (Chunk& chunk : chunks_) {
      if (!chunk.process || chunk.done) continue;
      const std::optional<int> status = chunk.process->Ended();
      if (!status) continue;
      if (*status != 0) {
        // What it wrote last before it ended.
        while (chunk.process->ErrorFd() >= 0) chunk.process->ReadErrors();
        std::ostringstream message;
        message << "chunk " << chunk.number << "/" << settings_.chunks << " (" << "frames " << chunk.frames.first
                << " to " << chunk.frames.end - 1 << ") failed with exit status " << *status;
        if (*status > 128) message << " (" << strsignal(*status - 128) << ")";
        const std::string errors = chunk.process->Errors();
        if (!errors.empty()) message << ":\n" << errors;
        error = message.str();
        return false;
      }
      chunk.done = true;
    }
    return true;
  }

  const ChunkedRecordingSettings& settings_;
  std::filesystem::path video_;
  ProgressLine progress_;
  std::vector<Chunk> chunks_;
  std::vector<int> waiting_;  // indices into chunks_, the next first
  int started_ = 0;
};

}  // namespace

int UsableCores() {
  cpu_set_t cores;
  // The call fails when the kernel's mask is larger than cpu_set_t; one core is then assumed.
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::max(1, CPU_COUNT(&cores));
}

int RecordInChunks(const ChunkedRecordingSettings& settings) {
  // Declared first and so destroyed last: a second Ctrl-C during the clean-up just sets stopSignal
  // again and does not cut the removal short.
  const StopSignals signals;
  const PartsFolder folder(settings.video);
  if (folder.Path().empty()) {
    std::cerr << "lumivane-capture: " << settings.video.string() << ": cannot be written (no folder for its parts "
              << "beside it)\n";
    return 1;
  }
  std::cout << "recording " << settings.video.string() << " in " << settings.chunks << " chunks, " << settings.jobs
            << " side by side (" << settings.frames.Count() << " frames, " << UsableCores() << " cores)" << std::endl;
  std::string error;
  {
    ChunkRun run(settings, folder.Path());
    if (!run.Run(error)) {
      std::cerr << "\nlumivane-capture: " << error << "\n";
      // stopSignal decides the status even if the error came from a failed chunk: SIGINT gives 128
      // + 2 = 130.
      return stopSignal ? 128 + stopSignal : 1;
    }
    if (!JoinRecordingParts(run.Parts(), settings.video, settings.wave, error)) {
      std::cerr << "lumivane-capture: " << error << "\n";
      return 1;
    }
  }
  // A stop asked for while the parts were joined comes last: nothing of the run is kept.
  if (stopSignal) {
    std::error_code ignored;
    std::filesystem::remove(settings.video, ignored);
    if (settings.wave) std::filesystem::remove(*settings.wave, ignored);
    std::cerr << "lumivane-capture: stopped by " << strsignal(stopSignal) << "\n";
    return 128 + stopSignal;
  }
  return 0;
}

}  // namespace lumivane
