// The times the tools take on their command lines, as a user types them into the real
// executables: a bad one stops the tool before it opens a window, with a message naming it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace lumivane {
namespace {

std::string Tool(const std::string& name) { return std::string(LUMIVANE_BINARY_DIR) + "/tools/" + name; }

struct ToolRun {
  std::optional<int> exitCode;
  std::string err;
};

ToolRun Start(const std::vector<std::string>& command) {
  test::ChildProcess tool(command, {LUMIVANE_BINARY_DIR, {}});
  ToolRun run;
  run.exitCode = tool.WaitForExit(std::chrono::seconds(60));
  run.err = tool.err();
  return run;
}

const char* const kBadSeconds[] = {"inf", "nan", "1e308", "0x10", "-1", "", "5s", "3600.5", " 5", "+5", "."};

// Each way into a time: the value stands for VALUE.
struct Place {
  std::string tool;
  std::vector<std::string> arguments;
};

const Place kPlaces[] = {
    {"lumivane-capture", {"--from", "VALUE"}},
    {"lumivane-capture", {"--until", "VALUE"}},
    {"lumivane-capture", {"--at", "VALUE"}},
    {"lumivane-capture", {"--at", "1,VALUE"}},
    {"lumivane-capture", {"--delta", "VALUE"}},
    {"lumivane-capture", {"--key", "VALUE:1"}},
    {"lumivane-capture", {"--key", "10:1:VALUE"}},
    {"lumivane-player", {"--from", "VALUE"}},
};

std::vector<std::string> Command(const Place& place, const std::string& value) {
  std::vector<std::string> command = {Tool(place.tool)};
  for (std::string argument : place.arguments) {
    const auto at = argument.find("VALUE");
    if (at != std::string::npos) argument.replace(at, 5, value);
    command.push_back(argument);
  }
  return command;
}

TEST(SecondsArgumentTest, BadTimesAreRefusedWithTheValueAndTheBound) {
  for (const Place& place : kPlaces) {
    for (const std::string value : kBadSeconds) {
      const std::vector<std::string> command = Command(place, value);
      SCOPED_TRACE(place.tool + " " + command[1] + " \"" + command[2] + "\"");
      const ToolRun run = Start(command);
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_NE(run.err.find("\"" + value + "\" (decimal seconds from 0 to 3600)"), std::string::npos) << run.err;
    }
  }
}

TEST(SecondsArgumentTest, ZeroDeltaIsRefused) {
  const ToolRun run = Start({Tool("lumivane-capture"), "--delta", "0"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("bad frame delta \"0\" (above 0)"), std::string::npos) << run.err;
}

// Plain decimals up to the bound are taken: the tool goes on to the check of --from against
// --until, which only parsed times reach.
TEST(SecondsArgumentTest, DecimalTimesUpToTheBoundAreTaken) {
  for (const std::string value : {"3600", "1e2", "5.", ".5e1", "0012.50"}) {
    SCOPED_TRACE(value);
    const ToolRun run = Start({Tool("lumivane-capture"), "--from", value, "--until", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--from must not come after --until"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace lumivane
