#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lumivane {

// Merges the vertices of a triangle list that are equal bit for bit in every stream, so a
// draw shades each distinct vertex once instead of once per corner. Triangles keep their order
// and their corners' order; only the numbering of the vertices changes.
class VertexWelding {
 public:
  explicit VertexWelding(std::size_t vertexCount) : keys_(vertexCount) {}

  // Adds a stream to what two vertices must share to be merged; every stream holds one entry
  // per vertex.
  template <typename T>
  void compare(const std::vector<T>& stream) {
    for (std::size_t v = 0; v < keys_.size() && v < stream.size(); ++v)
      keys_[v].append(reinterpret_cast<const char*>(&stream[v]), sizeof(T));
  }

  // Renumbers the indices onto the merged vertices: the first vertex of each set of equal
  // ones stands for the set, and the sets are numbered in the order of their first vertices.
  void weld(std::vector<std::uint32_t>& indices);

  // The stream cut down to the merged vertices; call after weld.
  template <typename T>
  std::vector<T> kept(const std::vector<T>& stream) const {
    std::vector<T> out;
    out.reserve(kept_.size());
    for (std::uint32_t v : kept_) out.push_back(v < stream.size() ? stream[v] : T());
    return out;
  }

 private:
  std::vector<std::string> keys_;
  std::vector<std::uint32_t> kept_;  // the original vertex standing for each merged one
};

}  // namespace lumivane
