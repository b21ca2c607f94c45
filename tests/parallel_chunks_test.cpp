// tools/record-on-hosts as a user runs it: the chunk commands spread by GNU Parallel, on this
// machine through its local login and through ssh to a private sshd on localhost, and joined
// where the parts come back, decode to the frames and sound of a recording made in one process.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/RecordedMedia.h"
#include "support/ToolRun.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const fs::path kBuild = LUMIVANE_BINARY_DIR;
const fs::path kRoot = kBuild / "parallel_chunks_test";
const std::vector<std::string> kRecording = {"--fps", "30", "--size", "96x96", "--quality", "0", "--until", "1.5"};

using Environment = std::map<std::string, std::optional<std::string>>;

fs::path Scratch(const std::string& name) {
  const fs::path folder = kRoot / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

bool Installed(const fs::path& program) { return access(program.c_str(), X_OK) == 0; }

std::vector<size_t> PictureChecksums(const fs::path& video) {
  const test::RecordedMedia media = test::ReadRecordedMedia(video.string());
  std::vector<size_t> sums;
  for (const std::vector<uint8_t>& picture : media.pictures)
    sums.push_back(std::hash<std::string>{}(std::string(picture.begin(), picture.end())));
  return sums;
}

// The recording in one process that the chunked ones must match.
const fs::path& OneProcessRecording() {
  static const fs::path video = [] {
    // ctest runs each test in a process of its own, side by side.
    const fs::path path = Scratch("one-" + std::to_string(getpid())) / "demo.mp4";
    std::vector<std::string> command = {(kBuild / "tools/lumivane-capture").string(), "--video", path.string(),
                                        "--jobs", "1"};
    command.insert(command.end(), kRecording.begin(), kRecording.end());
    const test::ToolRun run = test::RunToEnd(command);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return path;
  }();
  return video;
}

// Records through the script over the hosts file, VIDEO relative to build/.
test::ToolRun RecordOnHosts(const fs::path& hosts, const std::string& video,
                  const Environment& env = {}) {
  std::vector<std::string> command = {"/bin/bash", std::string(LUMIVANE_SOURCE_DIR) + "/tools/record-on-hosts",
                                      hosts.string(), "3", video};
  command.insert(command.end(), kRecording.begin(), kRecording.end());
  return test::RunToEnd(command, env);
}

void ExpectSameAsOneProcess(const test::ToolRun& run, const fs::path& folder) {
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const fs::path video = folder / "demo.mp4";
  EXPECT_NE(run.out.find("joined 3 parts into"), std::string::npos) << run.out;
  const std::vector<size_t> expected = PictureChecksums(OneProcessRecording());
  ASSERT_EQ(expected.size(), 45u);
  EXPECT_EQ(PictureChecksums(video), expected);
  EXPECT_TRUE(test::ReadRecordedMedia(video.string()).samples ==
              test::ReadRecordedMedia(OneProcessRecording().string()).samples);
  for (int k = 1; k <= 3; ++k)
    EXPECT_FALSE(fs::exists(video.string() + ".chunk-" + std::to_string(k) + "-of-3.mkv")) << "a part was left";
}

TEST(ParallelChunksTest, LocalLoginRecordsTheSameFrames) {
  if (!Installed("/usr/bin/parallel")) GTEST_SKIP() << "GNU Parallel is not installed";
  const fs::path folder = Scratch("local");
  std::ofstream(folder / "hosts") << ":\n";
  ExpectSameAsOneProcess(RecordOnHosts(folder / "hosts", "parallel_chunks_test/local/demo.mp4"), folder);
}

int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  close(probe);
  return ntohs(address.sin_port);
}

bool MakeKey(const fs::path& path) {
  return test::RunToEnd({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", path.string()}).exitCode == 0;
}

// An sshd of the test's own on a free port of localhost, with its own host key and the one
// client key it lets in.
class PrivateSshd {
 public:
  explicit PrivateSshd(const fs::path& folder) : folder_(folder), port_(FreePort()) {}

  // Empty when it serves, else why not.
  std::string Start() {
    if (!Installed("/usr/sbin/sshd") || !Installed("/usr/bin/ssh-keygen")) return "openssh-server is not installed";
    if (!MakeKey(folder_ / "host_key") || !MakeKey(folder_ / "client_key")) return "ssh-keygen failed";
    fs::copy_file(folder_ / "client_key.pub", folder_ / "authorized_keys");
    std::error_code ignored;
    fs::create_directories("/run/sshd", ignored);  // its privilege separation folder
    std::ofstream(folder_ / "sshd_config") << "Port " << port_ << "\nListenAddress 127.0.0.1\n"
                                           << "HostKey " << (folder_ / "host_key").string() << "\n"
                                           << "AuthorizedKeysFile " << (folder_ / "authorized_keys").string() << "\n"
                                           << "PidFile " << (folder_ / "sshd.pid").string() << "\n"
                                           << "StrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                           << "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n";
    sshd_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", (folder_ / "sshd_config").string()},
        test::ChildProcess::Options{});
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::vector<std::string> probe = {"/usr/bin/ssh"};
      for (const std::string& option : ClientOptions()) probe.push_back(option);
      probe.push_back("true");
      if (test::RunToEnd(probe).exitCode == 0) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    sshd_->ReadDuring(std::chrono::milliseconds(100));
    return "sshd did not let the test in: " + sshd_->err();
  }

  // GNU Parallel's sshlogin for it.
  std::string Login() const {
    std::string login = "ssh";
    for (const std::string& option : ClientOptions()) login += " " + option;
    return login;
  }

 private:
  std::vector<std::string> ClientOptions() const {
    return {"-p", std::to_string(port_), "-i", (folder_ / "client_key").string(), "-o", "BatchMode=yes",
            "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
            std::string(getpwuid(getuid())->pw_name) + "@127.0.0.1"};
  }

  fs::path folder_;
  int port_;
  std::unique_ptr<test::ChildProcess> sshd_;
};

// The "remote" host is this machine through ssh, with a build of its own: a folder whose tools
// and content are this build's, so that the parts it writes are not the ones that come back.
TEST(ParallelChunksTest, SshLoginRecordsTheSameFramesAndCleansUp) {
  if (!Installed("/usr/bin/parallel")) GTEST_SKIP() << "GNU Parallel is not installed";
  const fs::path folder = Scratch("ssh");
  PrivateSshd sshd(folder);
  if (const std::string why = sshd.Start(); !why.empty()) GTEST_SKIP() << why;
  const fs::path remote = folder / "remote";
  fs::create_directories(remote / "build");
  fs::create_directory_symlink(kBuild / "tools", remote / "build/tools");
  for (const char* content : {"shader", "Model", "sound", "video"})
    fs::create_directory_symlink(fs::path(LUMIVANE_SOURCE_DIR) / content, remote / content);
  std::ofstream(folder / "hosts") << sshd.Login() << "\n";

  const test::ToolRun run = RecordOnHosts(folder / "hosts", "parallel_chunks_test/ssh/demo.mp4",
                                {{"LUMIVANE_REMOTE_BUILD", (remote / "build").string()}});
  ExpectSameAsOneProcess(run, folder);
  EXPECT_FALSE(fs::exists(remote / "build/parallel_chunks_test/ssh/demo.mp4.chunk-1-of-3.mkv"))
      << "--cleanup left the part on its host";
}

}  // namespace
}  // namespace lumivane
