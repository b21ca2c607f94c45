#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// Helper threads that share short pieces of work with the thread that hands them out. The caller
// cuts a piece into chunks and runs chunks itself until none is left, so it never waits for a
// helper to wake up: a helper that is still waking, or that the system has not scheduled, leaves
// its part to the caller. Between pieces a helper spins briefly, to catch the next piece of a
// sequence (the passes of a sort), and then sleeps, so it leaves the core to others (the software
// rasterizer's threads) soon after the sequence. Waking a sleeping helper costs the caller a
// system call (tens of microseconds on a virtual machine) and the helper often far longer before
// it runs, so the team pays for work of milliseconds, not for a frame's 50 000 keys.

namespace lumivane {

class HelperTeam {
 public:
  static constexpr std::chrono::microseconds kSpin{50};

  // The process's team; its helpers start when first needed.
  static HelperTeam& Shared();

  HelperTeam() = default;
  ~HelperTeam();
  HelperTeam(const HelperTeam&) = delete;
  HelperTeam& operator=(const HelperTeam&) = delete;

  // chunk(i) for every i in [0, chunks), on the calling thread and on up to chunks - 1 helpers;
  // returns when all are done, with what they wrote visible. One caller at a time: a call made
  // while the team is busy (from another thread, or from inside a chunk) runs on its caller alone.
  template <typename Chunk>
  void Share(std::uint32_t chunks, const Chunk& chunk) {
    const Piece piece{[](const void* context, std::uint32_t i) {
                        (*static_cast<const Chunk*>(context))(i);
                      },
                      &chunk};
    if (chunks > 1 && Publish(chunks, piece)) return Finish(chunks);
    for (std::uint32_t i = 0; i < chunks; ++i) chunk(i);
  }

 private:
  struct Piece {
    void (*run)(const void* context, std::uint32_t chunk);
    const void* context;
  };

  // False when the team is busy.
  bool Publish(std::uint32_t chunks, const Piece& piece);
  void Finish(std::uint32_t chunks);
  bool RunOneChunk();
  bool HasUnclaimedChunk() const;
  void WakeOneSleeper();
  void Help();
  void WaitForPiece();

  // Chunks claimed (high half) and chunks (low half) of the current piece. Each word that
  // several threads write has a cache line of its own.
  alignas(64) std::atomic<std::uint64_t> tickets_{0};
  alignas(64) std::atomic<std::uint32_t> done_{0};
  alignas(64) std::atomic<std::uint32_t> published_{0};  // counts pieces; helpers sleep on it
  std::atomic<std::uint32_t> sleepers_{0};
  std::atomic<bool> busy_{false};
  std::atomic<bool> stopping_{false};
  alignas(64) Piece piece_{};  // written only while no chunk of the previous piece is running
  std::vector<std::thread> helpers_;
};

}  // namespace lumivane
