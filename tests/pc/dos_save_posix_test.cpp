// Saves on a real folder against what the host can do to them: every system call of a save failed
// in turn, another program replacing a name of a hard-linked font in the middle of a save, a root
// with tens of thousands of entries, a name in a folder nobody may write, and a font with an ACL
// and attributes of its own. Whatever happens, each name holds the whole old font or the whole
// new one, another program's file is never overwritten, nothing is left behind, and a link that
// ends up split is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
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
using Temporaries = PosixHostFolder::Temporaries;
using Marks = PosixHostFolder::Marks;

// Every entry beneath dir, as paths from it, sorted.
std::vector<std::string> Tree(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

// The program's output, and its exit status.
std::string RunShell(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  status = pclose(pipe);
  return output;
}

class SavePosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    char records[] = "/tmp/fenro-records-XXXXXX";
    ASSERT_NE(mkdtemp(records), nullptr);
    recordsFolder = records;
  }
  void TearDown() override {
    drive.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::remove_all(recordsFolder, ignored);
  }
  // An empty root with the given names (a first, then its hard links), holding "old".
  void Build(const std::vector<std::string>& names, mode_t mode = 0640) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path(), ignored);
    fs::create_directory(root / "sub");
    WriteFile(root / names[0], "old", mode);
    for (std::size_t i = 1; i < names.size(); ++i) {
      fs::create_hard_link(root / names[0], root / names[i]);
    }
  }
  PosixHostFolder& OpenDrive(Temporaries temporaries = Temporaries::Nameless,
                             Marks marks = Marks::Attributes) {
    drive.reset();
    std::string error;
    auto host = PosixHostFolder::Open(root.string(), error, PosixHostFolder::Resolution::Kernel,
                                      temporaries, marks, recordsFolder.string());
    EXPECT_NE(host, nullptr) << error;
    PosixHostFolder& folder = *host;
    drive = std::make_unique<HostDosDrive>(std::move(host));
    return folder;
  }

  // In a process of its own, as another run of the program: a save of bytes that is killed at
  // system call killAt (0: never). Whether the kill came.
  bool SaveKilledAt(int killAt, const std::string& bytes, Temporaries temporaries, Marks marks) {
    const pid_t child = fork();
    if (child == 0) {
      PosixHostFolder& folder = OpenDrive(temporaries, marks);
      folder.SetSystemCallHook([&](int call) {
        if (call == killAt) _exit(9);  // as a kill: no destructor runs, every descriptor closes
        return 0;
      });
      const int code = SaveThrough(*drive, "A.KDF", bytes);
      _exit(code == kDosOk || code == kDosLinksSplit ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "a save failed";
    return WIFEXITED(status) && WEXITSTATUS(status) == 9;
  }

  // The sixteen fixed hidden names, in the root and in sub, each another user's file.
  std::vector<std::string> TakeHiddenNames() {
    std::vector<std::string> taken;
    for (const char* dir : {"", "sub/"}) {
      for (int i = 0; i < PosixHostFolder::kHiddenNames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%s%02d", dir, PosixHostFolder::kTemporaryPrefix, i);
        WriteFile(root / name, "theirs", 0644);
        if (geteuid() == 0) {
          EXPECT_EQ(chown((root / name).c_str(), 65534, 65534), 0);
        }
        taken.push_back(name);
      }
    }
    return taken;
  }

  fs::path root;
  fs::path recordsFolder;
  std::unique_ptr<HostDosDrive> drive;
};

// Every system call a save makes on a real folder fails in turn, with a full disk's error and an
// I/O error, from the first until the save no longer reaches the call: the font under every name
// is the whole old one or the whole new one, with its mode; a save that did not put the new font
// in place says so; the names keep sharing one file unless the close says the link was split; and
// no temporary file is left.
TEST_F(SavePosixTest, EveryFailingSystemCallLeavesTheOldFontOrTheNewOne) {
  struct Case {
    const char* name;
    std::vector<std::string> names;  // empty: the Save makes a new file
  };
  const Case cases[] = {
      {"NewFile", {}},
      {"OneName", {"a.kdf"}},
      {"TwoNames", {"a.kdf", "sub/b.kdf"}},
      {"ThreeNames", {"a.kdf", "b.kdf", "sub/c.kdf"}},
  };
  int injected = 0;
  int reported = 0;
  int splits = 0;
  for (const Case& c : cases) {
    for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
      for (int error : {ENOSPC, EIO}) {
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE(std::string(c.name) + (temporaries == Temporaries::Hidden ? " hidden" : "") +
                       " errno " + std::to_string(error) + " call " + std::to_string(nth));
          if (c.names.empty()) {
            Build({"other.kdf"});
          } else {
            Build(c.names);
          }
          const std::vector<std::string> before = Tree(root);
          PosixHostFolder& folder = OpenDrive(temporaries);
          bool fired = false;
          folder.SetSystemCallHook([&](int call) {
            if (call != nth) return 0;
            fired = true;
            return error;
          });
          const int code = SaveThrough(*drive, "A.KDF", "new");
          folder.SetSystemCallHook(nullptr);
          drive.reset();

          const std::string main = c.names.empty() ? "A.KDF" : "a.kdf";
          const bool exists = fs::exists(root / main);
          ASSERT_TRUE(exists || c.names.empty()) << "the font is gone";
          const std::string now = exists ? ReadFile(root / main) : "";
          const bool isNew = now == "new";
          EXPECT_TRUE(isNew || now == "old" || !exists) << "the font is neither old nor new";
          if (code == kDosOk || code == kDosLinksSplit) {
            EXPECT_TRUE(isNew) << "a save told no failure";
          }
          if (!isNew) {
            EXPECT_NE(code, kDosOk) << "a failed save was not told";
          }
          if (exists && !c.names.empty()) {
            EXPECT_EQ(StatOf(root / main).st_mode & 07777, 0640u);
          }
          for (std::size_t i = 1; i < c.names.size(); ++i) {
            const std::string other = ReadFile(root / c.names[i]);
            EXPECT_TRUE(other == "new" || other == "old") << c.names[i] << " is neither";
            if (!isNew) {
              EXPECT_EQ(other, "old") << c.names[i] << " changed by a failed save";
            }
            if (code == kDosOk) {
              EXPECT_EQ(StatOf(root / c.names[i]).st_ino, StatOf(root / main).st_ino)
                  << c.names[i] << " split without a word";
            }
          }
          std::vector<std::string> expected = before;
          if (c.names.empty() && exists) expected.push_back("A.KDF");
          std::sort(expected.begin(), expected.end());
          EXPECT_EQ(Tree(root), expected) << "something was left behind";

          if (!fired) {
            EXPECT_EQ(code, kDosOk);
            break;
          }
          ++injected;
          if (code != kDosOk) ++reported;
          if (code == kDosLinksSplit) ++splits;
          ASSERT_LT(nth, 1000) << "the save never ends";
        }
      }
    }
  }
  std::cout << "[ figures  ] " << injected << " system calls failed on a real folder, " << reported
            << " told (" << splits << " as a split link), no font lost, nothing left behind\n";
}

// While a save gives the new font to the other names of a hard-linked font, another program (a
// process of its own) puts its own file under one of them, at every step of the save in turn: that
// file stays as the other program left it, the names that still held the old font get the new
// one, and nothing is left behind.
TEST_F(SavePosixTest, AnotherProgramsFileUnderALinkIsNeverOverwritten) {
  int raced = 0;
  for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("replaced at call " + std::to_string(nth));
      Build({"a.kdf", "b.kdf", "sub/c.kdf"});
      WriteFile(root / "sub" / "theirs", "theirs");
      PosixHostFolder& folder = OpenDrive(temporaries);
      bool fired = false;
      folder.SetSystemCallHook([&](int call) {
        if (call != nth) return 0;
        fired = true;
        const pid_t other = fork();
        if (other == 0) {
          _exit(rename((root / "sub" / "theirs").c_str(), (root / "b.kdf").c_str()) == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(other, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return 0;
      });
      const int code = SaveThrough(*drive, "A.KDF", "new");
      folder.SetSystemCallHook(nullptr);
      if (!fired) break;
      ++raced;
      EXPECT_EQ(code, kDosOk);
      EXPECT_EQ(ReadFile(root / "b.kdf"), "theirs");
      EXPECT_EQ(ReadFile(root / "a.kdf"), "new");
      EXPECT_EQ(ReadFile(root / "sub" / "c.kdf"), "new");
      EXPECT_EQ(StatOf(root / "a.kdf").st_ino, StatOf(root / "sub" / "c.kdf").st_ino);
      EXPECT_EQ(Tree(root), (std::vector<std::string>{"a.kdf", "b.kdf", "sub", "sub/c.kdf"}));
      ASSERT_LT(nth, 1000);
    }
  }
  std::cout << "[ figures  ] " << raced
            << " saves raced by another program replacing a link, its file kept every time\n";
}

// Another program gives the font a further name (a hard link) at every step of a save in turn:
// the new name has the new font too, or the close says a link was split, never a silent old font.
TEST_F(SavePosixTest, ALinkMadeWhileASaveRunsGetsTheNewFontOrIsTold) {
  int told = 0;
  for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("linked at call " + std::to_string(nth));
      Build({"a.kdf"});
      PosixHostFolder& folder = OpenDrive(temporaries);
      bool fired = false;
      folder.SetSystemCallHook([&](int call) {
        if (call == nth) {
          fired = true;
          fs::create_hard_link(root / "a.kdf", root / "sub" / "late.kdf");
        }
        return 0;
      });
      const int code = SaveThrough(*drive, "A.KDF", "new");
      folder.SetSystemCallHook(nullptr);
      if (!fired) break;
      EXPECT_EQ(ReadFile(root / "a.kdf"), "new");
      if (ReadFile(root / "sub" / "late.kdf") == "new") {
        EXPECT_EQ(code, kDosOk);
      } else {
        EXPECT_EQ(code, kDosLinksSplit) << "a name keeps the old font without a word";
        ++told;
      }
      ASSERT_LT(nth, 1000);
    }
  }
  EXPECT_GT(told, 0);
}

// The search for a font's other names reads each folder once: a root of 51,000 entries is well
// within its limit, so a link in a folder below it is found and gets the new font.
TEST_F(SavePosixTest, ALinkBelowAHugeRootIsFound) {
  Build({"a.kdf", "sub/b.kdf"});
  for (int i = 0; i < 51000; ++i) {
    const std::string name = (root / ("f" + std::to_string(i))).string();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  OpenDrive();
  ASSERT_EQ(SaveThrough(*drive, "A.KDF", "new"), kDosOk);
  EXPECT_EQ(ReadFile(root / "sub" / "b.kdf"), "new");
  EXPECT_EQ(StatOf(root / "a.kdf").st_nlink, 2u);
}

// A name in a folder nobody may write keeps the old font: the font is saved under the name given,
// and the close tells a split link rather than a failure to write that name.
TEST_F(SavePosixTest, ALinkInAFolderNobodyMayWriteIsASplitThatIsTold) {
  Build({"a.kdf", "sub/b.kdf"});
  const bool superuser = geteuid() == 0;
  int dir = -1;
  if (superuser) {
    // The superuser writes any folder but an immutable one.
    dir = open((root / "sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    int flags = 0;
    if (ioctl(dir, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_IMMUTABLE_FL, ioctl(dir, FS_IOC_SETFLAGS, &flags)) != 0) {
      close(dir);
      GTEST_SKIP() << "this file system cannot make a folder immutable";
    }
  } else {
    chmod((root / "sub").c_str(), 0555);
  }
  OpenDrive();
  const int code = SaveThrough(*drive, "A.KDF", "new");
  if (superuser) {
    int flags = 0;
    ioctl(dir, FS_IOC_GETFLAGS, &flags);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(dir, FS_IOC_SETFLAGS, &flags);
    close(dir);
  } else {
    chmod((root / "sub").c_str(), 0755);
  }
  EXPECT_EQ(code, kDosLinksSplit);
  EXPECT_EQ(ReadFile(root / "a.kdf"), "new");
  EXPECT_EQ(ReadFile(root / "sub" / "b.kdf"), "old");
  EXPECT_EQ(Tree(root), (std::vector<std::string>{"a.kdf", "sub", "sub/b.kdf"}));
}

// A font whose ACL grants one more user access and keeps the group to reading comes back from a
// Save, and from a conversion, with the same ACL and its other attributes: no user loses access
// and the group gains none. As getfacl shows it.
TEST_F(SavePosixTest, ACLAndAttributesStayThroughASaveAndAConversion) {
  int status = 0;
  RunShell("setfacl --version", status);
  if (status != 0) GTEST_SKIP() << "setfacl is not installed";
  Build({"a.kdf"}, 0640);
  const std::string font = (root / "a.kdf").string();
  RunShell("setfacl -m u:nobody:rw-,g::r--,m::rw- " + font, status);
  ASSERT_EQ(status, 0) << "this file system keeps no ACLs";
  ASSERT_EQ(setxattr(font.c_str(), "user.comment", "mine", 4, 0), 0);
  const std::string acl = RunShell("getfacl -cp " + font, status);
  ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
  const auto expectKept = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(RunShell("getfacl -cp " + font, status), acl);
    char value[16] = {};
    EXPECT_EQ(getxattr(font.c_str(), "user.comment", value, sizeof value), 4);
    EXPECT_STREQ(value, "mine");
    EXPECT_EQ(StatOf(font).st_mode & 07777, 0660u);  // the group bits show the mask, as before
  };
  OpenDrive();
  ASSERT_EQ(SaveThrough(*drive, "A.KDF", std::string(12288, 'x')), kDosOk);
  expectKept("Save");
  RunShell(std::string(FENRO_BINARY) + " --convert " + font + " " + font + " --from kdf --to kdf",
           status);
  ASSERT_EQ(status, 0);
  expectKept("--convert");
}

// A save of a hard-linked font killed at each of its system calls in turn, then (for some kinds
// of folder) the next save killed at each of its own, then a save that runs to its end: every
// name holds a whole font, and the last save leaves nothing behind and gives every name its
// font, whatever the killed ones left: with nameless files or hidden ones, with the marks of a
// save's own files or without them (as on ramfs, where only the records tell), and with every fixed
// hidden name another user's.
TEST_F(SavePosixTest, KilledSavesAtEveryStepLeaveNothingBehindTheNextSave) {
  struct Case {
    const char* name;
    Temporaries temporaries;
    Marks marks;
    bool namesTaken;
    bool killTheNextToo;
  };
  const Case cases[] = {
      {"Nameless", Temporaries::Nameless, Marks::Attributes, false, true},
      {"Hidden", Temporaries::Hidden, Marks::Attributes, false, false},
      {"NamelessUnmarked", Temporaries::Nameless, Marks::None, false, false},
      {"HiddenUnmarked", Temporaries::Hidden, Marks::None, false, false},
      {"NamelessNamesTaken", Temporaries::Nameless, Marks::Attributes, true, false},
      {"HiddenUnmarkedNamesTaken", Temporaries::Hidden, Marks::None, true, false},
  };
  int kills = 0;
  for (const Case& c : cases) {
    for (int first = 1;; ++first) {
      bool firstKilled = false;
      for (int second = 0;; ++second) {
        SCOPED_TRACE(std::string(c.name) + " killed at call " + std::to_string(first) +
                     ", the next at " + std::to_string(second));
        Build({"a.kdf", "sub/b.kdf"});
        std::vector<std::string> expected = {"a.kdf", "sub", "sub/b.kdf"};
        if (c.namesTaken) {
          const std::vector<std::string> taken = TakeHiddenNames();
          expected.insert(expected.end(), taken.begin(), taken.end());
        }
        std::sort(expected.begin(), expected.end());
        firstKilled = SaveKilledAt(first, "first", c.temporaries, c.marks);
        if (!firstKilled) break;
        const bool secondKilled =
            second > 0 && SaveKilledAt(second, "second", c.temporaries, c.marks);
        ++kills;
        OpenDrive(c.temporaries, c.marks);
        const int code = SaveThrough(*drive, "A.KDF", "last");
        EXPECT_TRUE(code == kDosOk || code == kDosLinksSplit) << code;
        drive.reset();
        EXPECT_EQ(ReadFile(root / "a.kdf"), "last");
        // The names a killed save left split are one file again.
        EXPECT_EQ(ReadFile(root / "sub" / "b.kdf"), "last");
        EXPECT_EQ(StatOf(root / "a.kdf").st_ino, StatOf(root / "sub" / "b.kdf").st_ino);
        std::vector<std::string> left;
        const std::vector<std::string> now = Tree(root);
        std::set_difference(now.begin(), now.end(), expected.begin(), expected.end(),
                            std::back_inserter(left));
        EXPECT_EQ(now, expected) << "left behind: " << ::testing::PrintToString(left);
        if (!c.killTheNextToo || (second > 0 && !secondKilled)) break;
        ASSERT_LT(second, 1000);
      }
      if (!firstKilled) break;
      ASSERT_LT(first, 1000) << "the save never ends";
    }
  }
  std::cout << "[ figures  ] " << kills << " saves killed at a step, nothing left behind\n";
}

// Another user who holds every fixed hidden name in a shared folder blocks neither a Save nor a
// conversion there: each uses a name nobody can guess, the other user's files stay as they
// were, and nothing of the save's is left.
TEST_F(SavePosixTest, AnotherUsersHiddenNamesBlockNoSave) {
  for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
    SCOPED_TRACE(temporaries == Temporaries::Hidden ? "hidden" : "nameless");
    Build({"a.kdf", "sub/b.kdf"});
    chmod(root.c_str(), 01777);
    std::vector<std::string> expected = TakeHiddenNames();
    expected.insert(expected.end(), {"a.kdf", "sub", "sub/b.kdf"});
    std::sort(expected.begin(), expected.end());
    OpenDrive(temporaries);
    EXPECT_EQ(SaveThrough(*drive, "A.KDF", "new"), kDosOk);
    EXPECT_EQ(SaveThrough(*drive, "NEW.KDF", "made"), kDosOk);
    drive.reset();
    EXPECT_EQ(ReadFile(root / "sub" / "b.kdf"), "new");
    EXPECT_EQ(StatOf(root / "a.kdf").st_ino, StatOf(root / "sub" / "b.kdf").st_ino);
    EXPECT_EQ(ReadFile(root / ".fenro-07"), "theirs");
    fs::remove(root / "NEW.KDF");
    EXPECT_EQ(Tree(root), expected);
  }
  int status = 0;
  const std::string font = (root / "a.kdf").string();
  WriteFile(font, std::string(12288, 'x'));
  RunShell(std::string(FENRO_BINARY) + " --convert " + font + " " + font + " --from kdf --to kdf",
           status);
  EXPECT_EQ(status, 0);
}

// A file with no ACL and no other attribute is replaced with its mode alone: libacl and libattr,
// which a start does not load, stay unloaded. In a folder whose default ACL the new file would
// inherit, the old file's lack of an ACL is still copied.
TEST_F(SavePosixTest, APlainFileIsReplacedWithoutTheAttributeLibraries) {
  Build({"a.kdf", "b.kdf"}, 0640);
  fs::remove(root / "b.kdf");
  WriteFile(root / "b.kdf", "old", 0604);
  const std::string a = (root / "a.kdf").string();
  const std::string b = (root / "b.kdf").string();
  const std::string convert =
      std::string(FENRO_BINARY) + " --convert " + a + " " + b + " --from kdf --to kdf";
  WriteFile(root / "a.kdf", std::string(12288, 'x'), 0640);
  int status = 0;
  const std::string loads = RunShell("LD_DEBUG=libs " + convert, status);
  ASSERT_EQ(status, 0) << loads;
  EXPECT_EQ(loads.find("libacl"), std::string::npos) << loads;
  EXPECT_EQ(loads.find("libattr"), std::string::npos) << loads;
  EXPECT_EQ(StatOf(b).st_mode & 07777, 0604u);

  RunShell("setfacl --version", status);
  if (status != 0) GTEST_SKIP() << "setfacl is not installed";
  RunShell("setfacl -d -m u:nobody:rw- " + root.string(), status);
  ASSERT_EQ(status, 0) << "this file system keeps no ACLs";
  const std::string before = RunShell("getfacl -cp " + b, status);
  RunShell(convert, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RunShell("getfacl -cp " + b, status), before);
  EXPECT_EQ(StatOf(b).st_mode & 07777, 0604u);
}

}  // namespace
}  // namespace pc
