#include "particles/RandomInUnitBall.h"

namespace lumivane {
namespace {

// The seed the C library uses when none was given.
constexpr unsigned kUnseededStart = 1;

std::uint64_t draws = 0;

}  // namespace

int Rand15() {
  static_assert(RAND_MAX >= 32767, "the C generator has at least 15 bits");
  ++draws;
  return static_cast<int>(static_cast<unsigned>(std::rand()) / ((RAND_MAX + 1u) / 32768u));
}

std::uint64_t Rand15Draws() { return draws; }

void RestoreRand15Draws(std::uint64_t count) {
  std::srand(kUnseededStart);
  for (draws = 0; draws < count; ++draws) std::rand();
}

}  // namespace lumivane
