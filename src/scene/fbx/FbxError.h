#pragma once

#include <stdexcept>
#include <string>

#include "core/PrintableText.h"

namespace lumivane::fbx {

// Everything the reader finds wrong with a file: the message says what and where. The importer
// catches it at its boundary and reports a failed import; nothing escapes to the demo. Messages
// quote the file's own bytes, so they are made printable here, once for every parser.
class FbxError : public std::runtime_error {
 public:
  explicit FbxError(const std::string& message) : std::runtime_error(PrintableText(message)) {}
};

}  // namespace lumivane::fbx
