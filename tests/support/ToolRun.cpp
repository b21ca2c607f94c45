#include "support/ToolRun.h"

namespace lumivane::test {

ToolRun RunToEnd(const std::vector<std::string>& command,
                 const std::map<std::string, std::optional<std::string>>& environment,
                 std::chrono::seconds timeout) {
  ChildProcess process(command, {LUMIVANE_BINARY_DIR, environment});
  ToolRun run;
  run.exitCode = process.WaitForExit(timeout);
  run.out = process.out();
  run.err = process.err();
  return run;
}

std::string CaptureTool() { return std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture"; }

ToolRun RunCapture(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {CaptureTool()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunToEnd(command);
}

}  // namespace lumivane::test
