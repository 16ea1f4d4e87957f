// Saves on a real folder that are killed (SIGKILL, at random moments) or raced by other processes
// saving the same font: every name of the font always holds one whole font that some save wrote,
// the mode stays, and the next save leaves no temporary file, whatever a killed one left. Kept
// small enough for every test run; the figures show what ran.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pc/dos_drive.h"
#include "pc/host_dos_drive.h"
#include "pc/posix_folder/posix_host_folder.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using Temporaries = PosixHostFolder::Temporaries;

constexpr std::size_t kFontBytes = 12288;

std::string Font(int seed) {
  std::string bytes(kFontBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251);
  }
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Leftovers(const fs::path& dir) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(PosixHostFolder::kTemporaryPrefix, 0) == 0) ++count;
  }
  return count;
}

// Saves fonts seed, seed + 1, ... to FONT.KDF, count of them (or for ever with count < 0), in a
// process of its own; never returns. Saves that race may split the two names of the linked font
// (each save then gives its own file to the names it still finds the old file under), which the
// close reports; raced says that is no failure.
[[noreturn]] void SaveInALoop(const fs::path& root, Temporaries temporaries, int seed, int count,
                              bool raced = false) {
  std::string error;
  auto folder =
      PosixHostFolder::Open(root.string(), error, PosixHostFolder::Resolution::Kernel, temporaries);
  if (!folder) _exit(2);
  HostDosDrive drive(std::move(folder));
  for (int i = 0; count < 0 || i < count; ++i) {
    const std::string font = Font(seed + (i % 2) * 2);
    for (const char* name : {"FONT.KDF", "SUB\\LINKED.KDF"}) {
      int handle = -1;
      if (drive.Create(name, handle) != kDosOk) _exit(3);
      if (drive.Write(handle, reinterpret_cast<const uint8_t*>(font.data()), font.size()) !=
          kDosOk) {
        _exit(4);
      }
      const int closed = drive.Close(handle);
      if (closed != kDosOk && !(raced && closed == kDosLinksSplit)) {
        _exit(5);
      }
    }
  }
  _exit(0);
}

class SaveKills : public ::testing::TestWithParam<Temporaries> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro-kills-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directory(root / "sub");
    std::ofstream(root / "font.kdf", std::ios::binary) << Font(0);
    chmod((root / "font.kdf").c_str(), 0600);
    // A second font with two names: both stay one file.
    std::ofstream(root / "sub" / "linked.kdf", std::ios::binary) << Font(0);
    chmod((root / "sub" / "linked.kdf").c_str(), 0640);
    fs::create_hard_link(root / "sub" / "linked.kdf", root / "twin.kdf");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Each name holds one whole font some save wrote, with its mode; the two links are one file.
  // settled: no save runs, so the names can be compared with each other.
  void ExpectWhole(const std::vector<std::string>& fonts, bool settled = true) {
    for (const char* name : {"font.kdf", "sub/linked.kdf", "twin.kdf"}) {
      const std::string now = ReadFile(root / name);
      EXPECT_NE(std::find(fonts.begin(), fonts.end(), now), fonts.end())
          << name << " holds no whole font (" << now.size() << " bytes)";
    }
    struct stat font, linked, twin;
    ASSERT_EQ(stat((root / "font.kdf").c_str(), &font), 0);
    ASSERT_EQ(stat((root / "sub" / "linked.kdf").c_str(), &linked), 0);
    ASSERT_EQ(stat((root / "twin.kdf").c_str(), &twin), 0);
    EXPECT_EQ(font.st_mode & 07777, 0600u);
    EXPECT_EQ(linked.st_mode & 07777, 0640u);
    // A kill between the two names may leave the twin on the old file for a moment; it never
    // holds a part of one.
    if (settled && linked.st_ino == twin.st_ino) {
      EXPECT_EQ(linked.st_nlink, 2u);
    }
  }

  fs::path root;
};

TEST_P(SaveKills, KilledSavesLeaveAWholeFontAndTheNextSaveCleansUp) {
  constexpr int kKills = 60;
  const std::vector<std::string> fonts = {Font(0), Font(1), Font(3)};
  std::mt19937 random(12345);
  int leftPeak = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveInALoop(root, GetParam(), 1, -1);
    // Killed at any moment of a save: from just after it started to a few saves later.
    const timespec wait{0, static_cast<long>(random() % 4000) * 1000};
    nanosleep(&wait, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "a save failed: " << WEXITSTATUS(status);
    ExpectWhole(fonts);
    leftPeak = std::max(leftPeak, Leftovers(root) + Leftovers(root / "sub"));
  }
  // One more save in each folder, in this process, removes whatever the killed ones left.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) SaveInALoop(root, GetParam(), 1, 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectWhole(fonts);
  EXPECT_EQ(Leftovers(root), 0);
  EXPECT_EQ(Leftovers(root / "sub"), 0);
  std::cout << "[ figures  ] " << kKills << " saves killed, up to " << leftPeak
            << " temporary files left at once, none after the next save, no font lost\n";
}

TEST_P(SaveKills, RacedSavesLeaveAWholeFont) {
  constexpr int kSavers = 3;
  constexpr int kSavesEach = 60;  // of two fonts each: FONT.KDF and the linked one
  std::vector<std::string> fonts = {Font(0)};
  std::vector<pid_t> savers;
  for (int i = 0; i < kSavers; ++i) {
    fonts.push_back(Font(10 * (i + 1)));
    fonts.push_back(Font(10 * (i + 1) + 2));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveInALoop(root, GetParam(), 10 * (i + 1), kSavesEach, true);
    savers.push_back(child);
  }
  // Meanwhile every read finds a whole font.
  int reads = 0;
  for (std::size_t done = 0; done < savers.size();) {
    ExpectWhole(fonts, false);
    ++reads;
    for (pid_t& saver : savers) {
      int status = 0;
      if (saver == 0 || waitpid(saver, &status, WNOHANG) != saver) continue;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a save failed: " << WEXITSTATUS(status);
      saver = 0;
      ++done;
    }
  }
  ExpectWhole(fonts);
  EXPECT_EQ(Leftovers(root), 0);
  EXPECT_EQ(Leftovers(root / "sub"), 0);
  std::cout << "[ figures  ] " << kSavers * kSavesEach * 2 << " saves raced by " << kSavers
            << " processes, " << reads << " reads between them, no font lost\n";
}

INSTANTIATE_TEST_SUITE_P(Host, SaveKills,
                         ::testing::Values(Temporaries::Nameless, Temporaries::Hidden),
                         [](const ::testing::TestParamInfo<Temporaries>& info) {
                           return info.param == Temporaries::Nameless ? "Nameless" : "Hidden";
                         });

}  // namespace
}  // namespace pc
