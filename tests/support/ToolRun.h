#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace lumivane::test {

// A program of the build run to its end from build/, as a user runs it.
struct ToolRun {
  std::optional<int> exitCode;  // none: it did not end in time
  std::string out, err;
};
ToolRun RunToEnd(const std::vector<std::string>& command,
                 const std::map<std::string, std::optional<std::string>>& environment = {},
                 std::chrono::seconds timeout = std::chrono::seconds(600));

std::string CaptureTool();
// lumivane-capture with these arguments.
ToolRun RunCapture(const std::vector<std::string>& arguments);

}  // namespace lumivane::test
