#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/fbx/FbxElement.h"

namespace lumivane::fbx {

// True when the bytes start with the binary file's signature text, whole or damaged after it.
bool IsBinaryFbx(const unsigned char* data, size_t size);

// Parses a binary file (all 7.x versions; 64-bit record headers from 7500 on) into one root
// element whose children are the top-level records. version receives the header's version.
// Throws FbxError naming the byte offset of the first fault, or the damaged header.
FbxElement ParseBinaryFbx(const unsigned char* data, size_t size, uint32_t& version);

}  // namespace lumivane::fbx
