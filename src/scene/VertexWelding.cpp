#include "scene/VertexWelding.h"

#include <unordered_map>

namespace lumivane {

void VertexWelding::weld(std::vector<std::uint32_t>& indices) {
  std::unordered_map<std::string, std::uint32_t> mergedOfKey;
  std::vector<std::uint32_t> mergedOfVertex(keys_.size());
  kept_.clear();
  for (std::size_t v = 0; v < keys_.size(); ++v) {
    const auto [found, added] =
        mergedOfKey.emplace(keys_[v], static_cast<std::uint32_t>(kept_.size()));
    if (added) kept_.push_back(static_cast<std::uint32_t>(v));
    mergedOfVertex[v] = found->second;
  }
  for (std::uint32_t& index : indices)
    if (index < mergedOfVertex.size()) index = mergedOfVertex[index];
}

}  // namespace lumivane
