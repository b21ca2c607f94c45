#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

#include "compute/ChunkQueue.h"

// A team of host threads that runs a whole sequence of launches and copies in one parallel
// region, instead of waking a team for each of them. Every member runs the sequence; a piece of
// work inside it (ShareWork) gives each member its share and ends with a barrier, so the next
// piece sees everything the previous one wrote, as on a GPU's default stream. Host-side steps
// (texture binds, fills) run on one member (OnOneThread). A piece may instead be cut into chunks
// that the members claim (ShareChunks), which needs no barrier. Outside a team every piece runs
// whole on the calling thread.

namespace lumivane {

namespace compute_detail {
inline thread_local bool inTeam = false;
// The team's chunks, and how many of them the member's pieces so far had.
inline thread_local ChunkQueue* teamChunks = nullptr;
inline thread_local std::uint32_t chunksBefore = 0;
inline thread_local unsigned teamMember = 0;
}  // namespace compute_detail

inline bool InTeam() { return compute_detail::inTeam; }

// Runs sequence() on `threads` threads (on the caller alone for one thread, or when the caller
// already is in a team).
template <typename Sequence>
void RunOnTeam(int threads, const Sequence& sequence) {
  if (threads <= 1 || InTeam()) {
    sequence();
    return;
  }
  compute_detail::ChunkQueue chunks(static_cast<unsigned>(threads));
#pragma omp parallel num_threads(threads)
  {
    compute_detail::inTeam = true;
    compute_detail::teamChunks = &chunks;
    compute_detail::chunksBefore = 0;
    compute_detail::teamMember = static_cast<unsigned>(omp_get_thread_num());
    sequence();
    compute_detail::teamChunks = nullptr;
    compute_detail::inTeam = false;
  }
}

// work() once, by one member; the others wait for it.
template <typename Work>
void OnOneThread(const Work& work) {
  if (!InTeam()) {
    work();
    return;
  }
#pragma omp single
  work();
}

// body(begin, end) over this member's contiguous share of [0, count), then a barrier; the
// shares are equal and in member order (the static schedule's split).
template <typename Body>
void ShareWork(std::uint64_t count, const Body& body) {
  if (!InTeam()) {
    body(std::uint64_t{0}, count);
    return;
  }
  const std::uint64_t team = static_cast<std::uint64_t>(omp_get_num_threads());
  const std::uint64_t member = static_cast<std::uint64_t>(omp_get_thread_num());
  const std::uint64_t share = count / team, rest = count % team;
  const std::uint64_t begin = member * share + std::min(member, rest);
  const std::uint64_t end = begin + share + (member < rest ? 1 : 0);
  if (begin < end) body(begin, end);
#pragma omp barrier
}

// chunk(i) for i in [0, chunks): in a team, for the chunks this member claims, returning when
// all of them are done by any member (no barrier). Every member calls it.
template <typename Chunk>
void ShareChunks(std::uint32_t chunks, const Chunk& chunk) {
  if (!InTeam()) {
    for (std::uint32_t i = 0; i < chunks; ++i) chunk(i);
    return;
  }
  compute_detail::teamChunks->Share(chunks, compute_detail::chunksBefore,
                                    compute_detail::teamMember, chunk);
}

}  // namespace lumivane
