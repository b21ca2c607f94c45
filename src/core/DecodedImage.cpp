#include "core/DecodedImage.h"

namespace lumivane {

std::string DecodedImage::sizeProblem(uint64_t claimedWidth, uint64_t claimedHeight) {
  const std::string size = std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight);
  if (claimedWidth == 0 || claimedHeight == 0) return "the picture size " + size + " holds no pixels";
  if (claimedWidth > kMaxImageSide || claimedHeight > kMaxImageSide)
    return "the picture claims " + size + " pixels, more than " + std::to_string(kMaxImageSide) + " on a side";
  if (claimedWidth * claimedHeight > kMaxImagePixels)
    return "the picture claims " + size + " pixels, more than " + std::to_string(kMaxImagePixels) + " in all";
  return {};
}

std::string DecodedImage::allocate(uint64_t claimedWidth, uint64_t claimedHeight) {
  std::string problem = sizeProblem(claimedWidth, claimedHeight);
  if (!problem.empty()) return problem;
  width = static_cast<int>(claimedWidth);
  height = static_cast<int>(claimedHeight);
  rgba.assign(static_cast<size_t>(claimedWidth) * claimedHeight * 4, 0);
  return {};
}

}  // namespace lumivane
