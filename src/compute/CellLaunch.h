#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "compute/Arrays.h"
#include "compute/Team.h"
#include "compute/ThreadPolicy.h"
#include "compute/VectorClones.h"

// Launches over the cells of a 3D grid with the kernel known at compile time: body(x, y, z) is
// called once per cell, the cell indices passed as values, x innermost, the rows (y, z) split
// across the team. The kernel is inlined into the row loop, so the compiler sees the whole of
// it; a grid kernel written for a GPU's thread decoding visits the same cells.
//
namespace lumivane {

namespace compute_detail {

// Enough rows per thread that a member's share outweighs its wake-up.
constexpr std::uint64_t kRowsPerThread = 32;
// The rows a member claims at a time in a fused launch: enough chunks (64 at 32^3) that members
// who start late still find work and those who finish early are not left idle.
constexpr std::uint64_t kRowsPerChunk = 16;

template <typename Body>
LUMIVANE_VECTOR_CLONES void RunCellRows(std::uint64_t begin, std::uint64_t end, unsigned width,
                                        unsigned height, const Body& body) {
  for (std::uint64_t row = begin; row < end; ++row) {
    const auto y = static_cast<unsigned>(row % height);
    const auto z = static_cast<unsigned>(row / height);
    for (unsigned x = 0; x < width; ++x) body(x, y, z);
  }
}

template <typename Row>
LUMIVANE_VECTOR_CLONES void RunGridRows(std::uint64_t begin, std::uint64_t end, unsigned height,
                                        const Row& row) {
  for (std::uint64_t r = begin; r < end; ++r)
    row(static_cast<unsigned>(r % height), static_cast<unsigned>(r / height));
}

}  // namespace compute_detail

// The team a launch over the grid uses when it is not run inside one.
inline int CellTeamSize(const cudaExtent& extent) {
  return TeamSize(static_cast<std::uint64_t>(extent.height) * extent.depth,
                  compute_detail::kRowsPerThread);
}

// Work over the rows [begin, end) of a grid (row = y + height z).
using RowPiece = std::function<void(std::uint64_t begin, std::uint64_t end)>;

// body(x, y, z) over the cells of the rows a piece is given.
template <typename Body>
RowPiece CellRows(const cudaExtent& extent, Body body) {
  const auto width = static_cast<unsigned>(extent.width);
  const auto height = static_cast<unsigned>(extent.height);
  return [width, height, body](std::uint64_t begin, std::uint64_t end) {
    compute_detail::RunCellRows(begin, end, width, height, body);
  };
}

// row(y, z) for the rows a piece is given: for kernels that work a whole row at a time, with
// whatever they work out once per row.
template <typename Row>
RowPiece GridRows(const cudaExtent& extent, Row row) {
  const auto height = static_cast<unsigned>(extent.height);
  return [height, row](std::uint64_t begin, std::uint64_t end) {
    compute_detail::RunGridRows(begin, end, height, row);
  };
}

// Several pieces as one launch: the rows are cut into chunks that the members claim (ShareChunks),
// and every piece runs, in the order given, over one chunk before the next is claimed. The same
// as running the pieces one after the other over the whole grid wherever no piece reads, at a row
// outside the chunk, what an earlier piece of the launch writes. Complete when it returns
// (inside a team: for every member).
inline void LaunchRowPieces(const cudaExtent& extent, const std::vector<RowPiece>& pieces) {
  const std::uint64_t rows = static_cast<std::uint64_t>(extent.height) * extent.depth;
  if (extent.width == 0 || rows == 0) return;
  const auto runPieces = [&](std::uint64_t begin, std::uint64_t end) {
    for (const RowPiece& piece : pieces) piece(begin, end);
  };
  const auto shareRows = [&] {
    if (!InTeam()) return runPieces(0, rows);
    const std::uint64_t size = compute_detail::kRowsPerChunk;
    ShareChunks(static_cast<std::uint32_t>((rows + size - 1) / size), [&](std::uint32_t chunk) {
      runPieces(chunk * size, std::min(rows, (chunk + 1) * size));
    });
  };
  RunOnTeam(InTeam() ? 1 : CellTeamSize(extent), shareRows);
}

template <typename Body>
void LaunchOverCells(const cudaExtent& extent, const Body& body) {
  LaunchRowPieces(extent, {CellRows(extent, body)});
}

}  // namespace lumivane
