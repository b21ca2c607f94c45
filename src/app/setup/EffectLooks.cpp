/*
 * Builds a shared colour ramp from four unevenly spaced control points over 0 to 1, with the
 * fourth component constant at 0.1.
 */
#include "app/setup/EffectLooks.h"

#include <memory>

namespace lumivane {

TransferTexturePtr MakeParticleAgeRamp() {
  return std::make_shared<TransferTexture>(
      1024, TransferTexture::ControlPoints{{0.0f, {0, 1, 0, 0.1f}},
                                           {0.25f, {1, 0, 0, 0.1f}},
                                           {0.75f, {0, 0, 1, 0.1f}},
                                           {1.0f, {1, 1, 1, 0.1f}}});
}

}  // namespace lumivane
