#include "compute/HelperTeam.h"

#include <emmintrin.h>  // _mm_pause, SSE2

#include <algorithm>

#include "compute/Futex.h"
#include "compute/UsableCores.h"

namespace lumivane {

namespace {

constexpr std::uint32_t Claimed(std::uint64_t tickets) {
  return static_cast<std::uint32_t>(tickets >> 32);
}
constexpr std::uint32_t Chunks(std::uint64_t tickets) {
  return static_cast<std::uint32_t>(tickets);
}

// Counted once: a launch publishes work many times a frame.
std::size_t HelperLimit() {
  static const std::size_t limit = std::max(UsableCores(), 2u) - 1;
  return limit;
}

}  // namespace

HelperTeam& HelperTeam::Shared() {
  static HelperTeam team;
  return team;
}

HelperTeam::~HelperTeam() {
  stopping_.store(true, std::memory_order_seq_cst);
  published_.fetch_add(1, std::memory_order_seq_cst);
  compute_detail::WakeAll(published_);
  for (std::thread& helper : helpers_) helper.join();
}

bool HelperTeam::Publish(std::uint32_t chunks, const Piece& piece) {
  if (busy_.exchange(true, std::memory_order_acquire)) return false;
  const std::size_t wanted = std::min<std::size_t>(chunks - 1, HelperLimit());
  while (helpers_.size() < wanted) helpers_.emplace_back([this] { Help(); });
  piece_ = piece;
  done_.store(0, std::memory_order_relaxed);
  tickets_.store(chunks, std::memory_order_release);
  // Both sequentially consistent, against a sleeper's announcement: either the sleeper sees the
  // new count before it sleeps, or this thread sees the sleeper and wakes it.
  published_.fetch_add(1, std::memory_order_seq_cst);
  WakeOneSleeper();
  return true;
}

void HelperTeam::Finish(std::uint32_t chunks) {
  while (RunOneChunk()) {
  }
  // What is left runs on helpers that are awake: wait for them, politely once it takes long.
  const auto deadline = std::chrono::steady_clock::now() + kSpin;
  for (unsigned spins = 1; done_.load(std::memory_order_acquire) < chunks; ++spins) {
    _mm_pause();
    if (spins % 32 == 0 && std::chrono::steady_clock::now() >= deadline) std::this_thread::yield();
  }
  busy_.store(false, std::memory_order_release);
}

bool HelperTeam::RunOneChunk() {
  std::uint64_t tickets = tickets_.load(std::memory_order_acquire);
  while (Claimed(tickets) < Chunks(tickets)) {
    if (!tickets_.compare_exchange_weak(tickets, tickets + (std::uint64_t{1} << 32),
                                        std::memory_order_acq_rel, std::memory_order_acquire))
      continue;
    // The piece stays in place until this chunk is done.
    const Piece piece = piece_;
    piece.run(piece.context, Claimed(tickets));
    done_.fetch_add(1, std::memory_order_release);
    return true;
  }
  return false;
}

void HelperTeam::WakeOneSleeper() {
  if (sleepers_.load(std::memory_order_seq_cst) > 0) compute_detail::Wake(published_, 1);
}

bool HelperTeam::HasUnclaimedChunk() const {
  const std::uint64_t tickets = tickets_.load(std::memory_order_relaxed);
  return Claimed(tickets) < Chunks(tickets);
}

void HelperTeam::Help() {
  while (!stopping_.load(std::memory_order_acquire))
    if (!RunOneChunk()) WaitForPiece();
}

void HelperTeam::WaitForPiece() {
  const std::uint32_t seen = published_.load(std::memory_order_seq_cst);
  const auto deadline = std::chrono::steady_clock::now() + kSpin;
  for (unsigned spins = 1; !HasUnclaimedChunk(); ++spins) {
    if (stopping_.load(std::memory_order_relaxed)) return;
    _mm_pause();
    if (spins % 32 != 0 || std::chrono::steady_clock::now() < deadline) continue;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (published_.load(std::memory_order_seq_cst) == seen)
      compute_detail::SleepWhileEqual(published_, seen);
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
    // Each woken helper wakes the next, so that the caller pays for one wake-up only.
    if (HasUnclaimedChunk()) WakeOneSleeper();
    return;
  }
}

}  // namespace lumivane
