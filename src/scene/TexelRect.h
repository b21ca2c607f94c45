#pragma once

#include <algorithm>

namespace lumivane {

// Texels x0 <= x < x1, y0 <= y < y1 of a target, counted from its lower left corner as glScissor
// and glViewport count them.
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return std::max(x1 - x0, 0); }
  int height() const { return std::max(y1 - y0, 0); }
  bool operator==(const TexelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  bool operator!=(const TexelRect& o) const { return !(*this == o); }
};

inline TexelRect WholeTarget(int width, int height) { return {0, 0, width, height}; }

// The smallest rectangle holding both.
inline TexelRect Union(const TexelRect& a, const TexelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Grown by dx texels to the left and right and dy below and above, kept within width x height.
inline TexelRect Widened(const TexelRect& r, int dx, int dy, int width, int height) {
  if (r.empty()) return r;
  return {std::max(r.x0 - dx, 0), std::max(r.y0 - dy, 0), std::min(r.x1 + dx, width), std::min(r.y1 + dy, height)};
}

}  // namespace lumivane
