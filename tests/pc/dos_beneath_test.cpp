// Drive C: on a real folder never leaves its root: links that stay inside work, one that leads
// outside is listed but refused for reading and writing, whichever way the host resolves paths
// (the kernel's RESOLVE_BENEATH or one component at a time) and whichever temporary files it
// makes. Saves keep owner, group, mode and hard links, and leave no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos_drive_test_support.h"
#include "pc/host_dos_drive.h"
#include "pc/posix_folder/posix_host_folder.h"
#include "real_files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using Resolution = PosixHostFolder::Resolution;
using Temporaries = PosixHostFolder::Temporaries;

struct HostWay {
  const char* name;
  Resolution resolution;
  Temporaries temporaries;
};

const HostWay kWays[] = {
    {"KernelNameless", Resolution::Kernel, Temporaries::Nameless},
    {"ByHandHidden", Resolution::ByHand, Temporaries::Hidden},
    {"KernelHidden", Resolution::Kernel, Temporaries::Hidden},
    {"ByHandNameless", Resolution::ByHand, Temporaries::Nameless},
};

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BeneathTest : public ::testing::TestWithParam<HostWay> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro-beneath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    root = base / "root";
    outside = base / "outside";
    fs::create_directories(root / "real");
    fs::create_directories(root / "sub");
    fs::create_directories(outside / "dir");
    WriteFile(outside / "x", "outside");
    WriteFile(root / "real" / "roman.kdf", "inside");
  }

  void TearDown() override {
    drive.reset();
    folder = nullptr;
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  void OpenDrive() {
    std::string error;
    auto host =
        PosixHostFolder::Open(root.string(), error, GetParam().resolution, GetParam().temporaries);
    ASSERT_NE(host, nullptr) << error;
    folder = host.get();
    drive = std::make_unique<HostDosDrive>(std::move(host));
  }

  std::string Read(const std::string& path, int& code) {
    int handle = -1;
    code = drive->OpenRead(path, handle);
    if (code != kDosOk) return "";
    std::string bytes(64, '\0');
    std::size_t got = 0;
    drive->Read(handle, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), got);
    drive->Close(handle);
    bytes.resize(got);
    return bytes;
  }

  int Save(const std::string& path, const std::string& bytes) {
    return SaveThrough(*drive, path, bytes);
  }

  fs::path base, root, outside;
  PosixHostFolder* folder = nullptr;
  std::unique_ptr<HostDosDrive> drive;
};

// The kernel's resolution beneath the root may refuse a path with ".." while any rename runs
// anywhere (EAGAIN, as it cannot tell the ".." did not leave the root): such a path still opens
// while another process renames files all the time.
TEST_P(BeneathTest, APathThroughDotDotOpensWhileFilesAreRenamed) {
  fs::create_symlink("sub/../real", root / "alias");
  WriteFile(outside / "a", "");
  const pid_t renamer = fork();
  ASSERT_GE(renamer, 0);
  if (renamer == 0) {
    const std::string a = (outside / "a").string(), b = (outside / "b").string();
    for (;;) {
      rename(a.c_str(), b.c_str());
      rename(b.c_str(), a.c_str());
    }
  }
  OpenDrive();
  int failed = 0;
  for (int i = 0; i < 3000; ++i) {
    int code = -1;
    if (Read("ALIAS\\ROMAN.KDF", code) != "inside") ++failed;
  }
  kill(renamer, SIGKILL);
  waitpid(renamer, nullptr, 0);
  EXPECT_EQ(failed, 0) << "of 3000 opens";
}

TEST_P(BeneathTest, LinksThatStayInsideTheRootWork) {
  fs::create_symlink("real/roman.kdf", root / "in.kdf");
  fs::create_symlink("../real/roman.kdf", root / "sub" / "up.kdf");
  fs::create_symlink("sub/../real", root / "alias");
  OpenDrive();
  int code = -1;
  EXPECT_EQ(Read("IN.KDF", code), "inside");
  EXPECT_EQ(code, kDosOk);
  EXPECT_EQ(Read("SUB\\UP.KDF", code), "inside");
  EXPECT_EQ(Read("ALIAS\\ROMAN.KDF", code), "inside");
  EXPECT_EQ(drive->ChangeDirectory("ALIAS"), kDosOk);
  EXPECT_EQ(drive->ChangeDirectory("\\"), kDosOk);
  // A save through a link replaces its target, and the link stays.
  ASSERT_EQ(Save("SUB\\UP.KDF", "new"), kDosOk);
  EXPECT_EQ(ReadFile(root / "real" / "roman.kdf"), "new");
  EXPECT_TRUE(fs::is_symlink(root / "sub" / "up.kdf"));
  EXPECT_EQ(Names(root / "real"), std::vector<std::string>{"roman.kdf"});
}

TEST_P(BeneathTest, LinksLeadingOutsideAreListedButNeitherReadNorWritten) {
  fs::create_symlink("/", root / "rootl");
  fs::create_symlink("../outside/x", root / "roman.kdf");
  fs::create_symlink(outside / "x", root / "abs.kdf");
  fs::create_symlink(outside / "dir", root / "fonts");
  fs::create_symlink("hop.kdf", root / "chain.kdf");
  fs::create_symlink("sub/../../outside/x", root / "hop.kdf");
  fs::create_symlink("sub/../../outside", root / "deep");
  OpenDrive();
  struct Case {
    const char* path;
    bool save;
    int code;
  };
  const Case cases[] = {
      {"ROOTL\\ETC\\PASSWD", false, kDosPathNotFound},
      {"ROMAN.KDF", false, kDosAccessDenied},
      {"ABS.KDF", false, kDosAccessDenied},
      {"CHAIN.KDF", false, kDosAccessDenied},
      {"HOP.KDF", false, kDosAccessDenied},
      {"FONTS\\NONE.KDF", false, kDosPathNotFound},
      {"DEEP\\X", false, kDosPathNotFound},
      {"ROMAN.KDF", true, kDosAccessDenied},
      {"ABS.KDF", true, kDosAccessDenied},
      {"CHAIN.KDF", true, kDosAccessDenied},
      {"FONTS\\NEW.KDF", true, kDosPathNotFound},
      {"DEEP\\NEW.KDF", true, kDosPathNotFound},
      {"ROOTL\\TMP\\NEW.KDF", true, kDosPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.save ? "save " : "read ") + c.path);
    int code = -1;
    if (c.save) {
      code = Save(c.path, "new");
    } else {
      EXPECT_EQ(Read(c.path, code), "");
    }
    EXPECT_EQ(code, c.code);
  }
  EXPECT_EQ(drive->ChangeDirectory("FONTS"), kDosPathNotFound);
  EXPECT_EQ(ReadFile(outside / "x"), "outside");
  EXPECT_EQ(Names(outside), (std::vector<std::string>{"dir", "x"}));
  EXPECT_TRUE(Names(outside / "dir").empty());
  // Each is listed, as a read-only file, so the user sees what cannot be opened.
  auto [found, code] = ListAll(*drive, "*.*");
  EXPECT_EQ(code, kDosNoMoreFiles);
  std::vector<std::string> refused;
  for (const Found& f : found) {
    if (f.attribute == (kAttrArchive | kAttrReadOnly)) refused.push_back(f.name);
  }
  EXPECT_EQ(refused, (std::vector<std::string>{"ABS.KDF", "CHAIN.KDF", "DEEP", "FONTS", "HOP.KDF",
                                               "ROMAN.KDF", "ROOTL"}));
}

// Below the drive, every call of the host folder refuses a path that leaves the root, so a link
// put in place after a folder was listed cannot lead a read or a save out either.
TEST_P(BeneathTest, EveryHostCallRefusesAPathThatLeavesTheRoot) {
  fs::create_symlink("../outside", root / "esc");
  fs::create_symlink(outside / "x", root / "file");
  fs::create_symlink("loop", root / "loop");
  OpenDrive();
  HostStat stat;
  std::vector<HostEntry> entries;
  std::string target;
  std::vector<std::string> names;
  bool complete = false;
  int fd = -1;
  EXPECT_EQ(folder->Stat("esc/x", stat), EXDEV);
  EXPECT_EQ(folder->Stat("../outside/x", stat), EXDEV);
  EXPECT_EQ(folder->Stat("file", stat), EXDEV);
  EXPECT_EQ(stat.type, HostEntryType::Other);
  EXPECT_EQ(folder->Stat("loop/x", stat), ELOOP);
  EXPECT_EQ(folder->OpenRead("esc/x", fd), EXDEV);
  EXPECT_EQ(folder->OpenRead("file", fd), EXDEV);
  EXPECT_EQ(ListDirectory(*folder, "esc", entries), EXDEV);
  EXPECT_EQ(folder->ResolveLink("file", target), EXDEV);
  EXPECT_EQ(folder->ResolveLink("esc/x", target), EXDEV);
  EXPECT_EQ(folder->FindHardLinks("esc/x", names, complete, nullptr), EXDEV);
  EXPECT_EQ(folder->SyncDirectory("esc"), EXDEV);
  EXPECT_EQ(folder->CreateTemporary("esc", 0600, fd), EXDEV);
  ASSERT_EQ(folder->CreateTemporary("", 0600, fd), 0);
  EXPECT_EQ(folder->Write(fd, reinterpret_cast<const uint8_t*>("new"), 3), 0);
  EXPECT_EQ(folder->Publish(fd, "esc/x"), EXDEV);
  EXPECT_EQ(folder->Publish(fd, "esc/new"), EXDEV);
  EXPECT_EQ(folder->Publish(fd, "../outside/new"), EXDEV);
  EXPECT_EQ(folder->Close(fd), 0);
  EXPECT_EQ(ReadFile(outside / "x"), "outside");
  EXPECT_EQ(Names(outside), (std::vector<std::string>{"dir", "x"}));
  EXPECT_EQ(Names(root), (std::vector<std::string>{"esc", "file", "loop", "real", "sub"}));
}

// A folder replaced by a link that leads outside, while the drive is in use, is refused at once:
// nothing the drive kept of the folder leads a listing, a read or a save outside.
TEST_P(BeneathTest, AFolderSwappedForALinkOutsideIsRefusedAtOnce) {
  WriteFile(root / "sub" / "a.kdf", "a");
  WriteFile(outside / "dir" / "secret.kdf", "secret");
  OpenDrive();
  auto [before, listed] = ListAll(*drive, "SUB\\*.*");
  ASSERT_EQ(listed, kDosNoMoreFiles);
  ASSERT_EQ(NamesOf(before), (std::vector<std::string>{".", "..", "A.KDF"}));
  HostStat stat;
  ASSERT_EQ(folder->Stat("sub", stat), 0);
  fs::rename(root / "sub", root / "old");
  fs::create_symlink("../outside/dir", root / "sub");
  auto [after, code] = ListAll(*drive, "SUB\\*.*");
  for (const Found& f : after) EXPECT_NE(f.name, "SECRET.KDF");
  int readCode = -1;
  EXPECT_EQ(Read("SUB\\SECRET.KDF", readCode), "");
  EXPECT_NE(readCode, kDosOk);
  EXPECT_NE(Save("SUB\\NEW.KDF", "new"), kDosOk);
  EXPECT_NE(folder->Stat("sub/secret.kdf", stat), 0);
  EXPECT_EQ(Names(outside / "dir"), std::vector<std::string>{"secret.kdf"});
  EXPECT_EQ(ReadFile(outside / "dir" / "secret.kdf"), "secret");
}

// The new content is never readable by more people than the old file allows, not even while it
// is written; a new file gets the mode any new file gets.
TEST_P(BeneathTest, TemporaryFileIsNoMoreReadableThanTheFileItReplaces) {
  const mode_t umaskBefore = umask(0);
  WriteFile(root / "secret.kdf", "old", 0600);
  WriteFile(root / "shared.kdf", "old", 0664);
  OpenDrive();
  for (const char* name : {"SECRET.KDF", "SHARED.KDF", "FRESH.KDF"}) {
    SCOPED_TRACE(name);
    int handle = -1;
    ASSERT_EQ(drive->Create(name, handle), kDosOk);
    // The file being written, found among this process's descriptors.
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (error || target.rfind(root.string() + "/", 0) != 0) continue;
      struct stat st;
      ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, std::string(name) == "FRESH.KDF" ? 0666u : 0600u) << target;
      ++found;
    }
    EXPECT_EQ(found, 1);
    ASSERT_EQ(drive->Write(handle, reinterpret_cast<const uint8_t*>("new"), 3), kDosOk);
    ASSERT_EQ(drive->Close(handle), kDosOk);
  }
  umask(umaskBefore);
  struct stat st;
  ASSERT_EQ(stat((root / "secret.kdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(stat((root / "shared.kdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(Names(root),
            (std::vector<std::string>{"FRESH.KDF", "real", "secret.kdf", "shared.kdf", "sub"}));
}

// A save killed before it finished may leave a file under one of the few hidden names; the next
// save in that folder removes it, but only where it can tell its own: a file that carries the
// save's mark naming its own inode and that no running save holds, or one left at the instant of
// its creation (empty, the sticky bit alone, the user's). A user's file under such a name, a copy
// of a marked file, a marked file a running save holds, and the old sweep's names all stay, and no
// folder is read in full for it.
TEST_P(BeneathTest, NextSaveRemovesOnlyWhatKilledSavesOfItsOwnLeft) {
  const auto mark = [](const fs::path& path, const std::string& value) {
    ASSERT_EQ(setxattr(path.c_str(), "user.fenro.temporary", value.data(), value.size(), 0), 0);
  };
  const auto inodeOf = [](const fs::path& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return std::to_string(st.st_ino);
  };
  WriteFile(root / "font.kdf", "old");
  WriteFile(root / ".fenro-00", "a user's own", 0444);
  WriteFile(root / ".fenro-0123456789ab", "looks like the old sweep's");
  WriteFile(root / ".fenro-01", "killed save's font");  // marked: left by a killed save
  mark(root / ".fenro-01", inodeOf(root / ".fenro-01"));
  WriteFile(root / ".fenro-02", "a copy of one");  // its mark names another file
  mark(root / ".fenro-02", inodeOf(root / ".fenro-01"));
  WriteFile(root / ".fenro-03", "held");  // a running save's
  mark(root / ".fenro-03", inodeOf(root / ".fenro-03"));
  WriteFile(root / ".fenro-04", "", S_ISVTX);  // made, never marked: empty, the sticky bit alone
  WriteFile(root / ".fenro-05", "", 0644);     // empty but with permissions: a user's
  WriteFile(root / ".fenro-08", "", 0);        // empty with no permissions at all: a user's too
  const bool superuser = geteuid() == 0;
  if (superuser) {  // as one just made, but another user's
    WriteFile(root / ".fenro-07", "", S_ISVTX);
    ASSERT_EQ(chown((root / ".fenro-07").c_str(), 4321, 4321), 0);
  }
  WriteFile(root / "sub" / ".fenro-06", "elsewhere");
  mark(root / "sub" / ".fenro-06", inodeOf(root / "sub" / ".fenro-06"));
  const int held = open((root / ".fenro-03").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  OpenDrive();
  ASSERT_EQ(Save("FONT.KDF", "new"), kDosOk);
  close(held);
  EXPECT_EQ(ReadFile(root / "font.kdf"), "new");
  std::vector<std::string> kept = {".fenro-00", ".fenro-0123456789ab", ".fenro-02", ".fenro-03",
                                   ".fenro-05", ".fenro-08",           "font.kdf",  "real",
                                   "sub"};
  if (superuser) kept.insert(kept.begin() + 5, ".fenro-07");
  EXPECT_EQ(Names(root), kept);
  EXPECT_EQ(ReadFile(root / ".fenro-00"), "a user's own");
  EXPECT_EQ(Names(root / "sub"), std::vector<std::string>{".fenro-06"});
  // The published font carries no mark: it is a file like any other.
  char value[64];
  EXPECT_LT(getxattr((root / "font.kdf").c_str(), "user.fenro.temporary", value, sizeof value), 0);
}

// Every name of a hard-linked font beneath the root gets the new file, each in one step, and they
// stay links of one file: two names, three, four.
TEST_P(BeneathTest, SaveUpdatesEveryNameOfAHardLinkedFont) {
  const std::vector<fs::path> names = {"a.kdf", "sub/b.kdf", "real/c.kdf", "d.kdf"};
  for (std::size_t count = 2; count <= names.size(); ++count) {
    SCOPED_TRACE(std::to_string(count) + " names");
    WriteFile(root / names[0], "old", 0640);
    for (std::size_t i = 1; i < count; ++i) fs::create_hard_link(root / names[0], root / names[i]);
    OpenDrive();
    ASSERT_EQ(Save("A.KDF", "new"), kDosOk);
    struct stat first;
    ASSERT_EQ(stat((root / names[0]).c_str(), &first), 0);
    EXPECT_EQ(first.st_nlink, count);
    EXPECT_EQ(first.st_mode & 07777, 0640u);
    for (std::size_t i = 0; i < count; ++i) {
      struct stat st;
      ASSERT_EQ(stat((root / names[i]).c_str(), &st), 0);
      EXPECT_EQ(ReadFile(root / names[i]), "new") << names[i];
      EXPECT_EQ(st.st_ino, first.st_ino) << names[i];
    }
    EXPECT_EQ(Names(root / "sub"),
              count > 1 ? std::vector<std::string>{"b.kdf"} : std::vector<std::string>{});
    for (std::size_t i = 0; i < count; ++i) fs::remove(root / names[i]);
  }
}

// A name outside the root is never touched: the link is split, and the close says so.
TEST_P(BeneathTest, ANameOutsideTheRootKeepsTheOldFileAndTheSplitIsTold) {
  WriteFile(root / "a.kdf", "old", 0640);
  fs::create_hard_link(root / "a.kdf", root / "sub" / "b.kdf");
  fs::create_hard_link(root / "a.kdf", outside / "d.kdf");
  OpenDrive();
  ASSERT_EQ(Save("A.KDF", "new"), kDosLinksSplit);
  EXPECT_EQ(ReadFile(root / "a.kdf"), "new");
  EXPECT_EQ(ReadFile(root / "sub" / "b.kdf"), "new");
  EXPECT_EQ(ReadFile(outside / "d.kdf"), "old");
  EXPECT_EQ(Names(root / "sub"), std::vector<std::string>{"b.kdf"});
}

// Where the saving user may set them (the superuser always may), owner and group stay.
TEST_P(BeneathTest, SaveKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  WriteFile(root / "theirs.kdf", "old", 0640);
  ASSERT_EQ(chown((root / "theirs.kdf").c_str(), 4321, 4322), 0);
  WriteFile(root / "setgid.kdf", "old", 02664);
  ASSERT_EQ(chown((root / "setgid.kdf").c_str(), 4321, 4322), 0);
  OpenDrive();
  for (const char* name : {"theirs.kdf", "setgid.kdf"}) {
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_EQ(Save(upper, "new"), kDosOk);
    struct stat st;
    ASSERT_EQ(stat((root / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u) << name;
    EXPECT_EQ(st.st_gid, 4322u) << name;
    EXPECT_EQ(ReadFile(root / name), "new");
  }
  struct stat st;
  ASSERT_EQ(stat((root / "theirs.kdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(stat((root / "setgid.kdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02664u);  // the set-group-id bit survives the change of owner
}

INSTANTIATE_TEST_SUITE_P(Host, BeneathTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<HostWay>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pc
