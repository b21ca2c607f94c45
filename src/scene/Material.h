#pragma once

#include <memory>

#include "core/Math.h"

namespace lumivane {

// Lighting parameters of a surface. Each colour's fourth component carries its factor, so a
// colour goes to a shader as one vec4.
struct Material {
  Vec4 emissive{0, 0, 0, 1};
  Vec4 ambient{0, 0, 0, 1};
  Vec4 diffuse{0, 0, 0, 1};
  Vec4 specular{0, 0, 0, 1};
  float shininess = 1;
};

// What a geometry without a material of its own is drawn with: a neutral grey surface without
// emission.
inline const Material& DefaultMaterial() {
  static const Material material{{0, 0, 0, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1},
                                 {0.9f, 0.9f, 0.9f, 1}, 1};
  return material;
}

// Shared: a model file's material may be used by several geometries.
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace lumivane
