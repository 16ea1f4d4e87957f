// A save on a real folder makes the new font last: its data reaches the disk before it is put in
// place, and then the folders of its names, so that the renames survive a crash. A flush that
// fails is told, and a failed flush of the data keeps the old font.
//
// fsync is this binary's own here: it notes every descriptor flushed (a file or a folder, and
// whether the font was in place by then) and fails on request, then flushes as the C library's
// would. Every other test of the binary gets the plain flush.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_drive_test_support.h"
#include "pc/host_dos_drive.h"
#include "pc/posix_folder/posix_host_folder.h"
#include "real_files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

struct Flush {
  bool folder = false;
  std::string path;      // what the descriptor is open on
  bool inPlace = false;  // the watched font held the new bytes when it was flushed
};

// Set by a test for the time of its save.
struct FlushWatch {
  std::vector<Flush> flushes;
  fs::path font;     // its bytes are looked at with every flush
  int failFile = 0;  // an errno for each flush of a file to fail with; 0 flushes it
  int failFolder = 0;
};
FlushWatch* gWatch = nullptr;

}  // namespace
}  // namespace pc

extern "C" int fsync(int fd) {
  if (pc::gWatch != nullptr) {
    struct stat st {};
    pc::Flush flush;
    flush.folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    std::error_code ignored;
    flush.path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
    flush.inPlace = pc::ReadFile(pc::gWatch->font) == "new";
    pc::gWatch->flushes.push_back(flush);
    if (const int error = flush.folder ? pc::gWatch->failFolder : pc::gWatch->failFile) {
      errno = error;
      return -1;
    }
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace pc {
namespace {

using Temporaries = PosixHostFolder::Temporaries;

class SyncPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro-sync-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = fs::canonical(pattern);
    fs::create_directory(root / "sub");
  }
  void TearDown() override {
    gWatch = nullptr;
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Saves "new" as A.KDF (a.kdf when it is there) through a drive on the root, watched.
  int Save(FlushWatch& watch, Temporaries temporaries) {
    std::string error;
    auto host = PosixHostFolder::Open(root.string(), error, PosixHostFolder::Resolution::Kernel,
                                      temporaries);
    EXPECT_NE(host, nullptr) << error;
    HostDosDrive drive(std::move(host));
    gWatch = &watch;
    const int code = SaveThrough(drive, "A.KDF", "new");
    gWatch = nullptr;
    return code;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      names.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;
};

// Before the font is in place its data is flushed; after, the folder of each of its names.
TEST_F(SyncPosixTest, TheDataIsFlushedBeforeItIsInPlaceAndTheFoldersAfter) {
  struct Case {
    const char* name;
    std::vector<std::string> names;  // the font's names before the save; none: a new file
    std::vector<fs::path> folders;   // the folders to flush once it is in place
  };
  const Case cases[] = {
      {"NewFile", {}, {""}},
      {"OneName", {"a.kdf"}, {""}},
      {"LinkInAnotherFolder", {"a.kdf", "sub/b.kdf"}, {"", "sub"}},
  };
  for (const Case& c : cases) {
    for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
      SCOPED_TRACE(std::string(c.name) + (temporaries == Temporaries::Hidden ? " hidden" : ""));
      fs::remove_all(root / "sub");
      std::error_code ignored;
      fs::remove(root / "a.kdf", ignored);
      fs::remove(root / "A.KDF", ignored);
      fs::create_directory(root / "sub");
      if (!c.names.empty()) {
        WriteFile(root / c.names[0], "old");
        for (std::size_t i = 1; i < c.names.size(); ++i) {
          fs::create_hard_link(root / c.names[0], root / c.names[i]);
        }
      }
      FlushWatch watch;
      watch.font = root / (c.names.empty() ? "A.KDF" : "a.kdf");
      ASSERT_EQ(Save(watch, temporaries), kDosOk);
      ASSERT_EQ(ReadFile(watch.font), "new");

      const auto dataFlush =
          std::find_if(watch.flushes.begin(), watch.flushes.end(),
                       [](const Flush& flush) { return !flush.folder && !flush.inPlace; });
      EXPECT_NE(dataFlush, watch.flushes.end()) << "the data was not flushed before it was used";
      for (const fs::path& folder : c.folders) {
        const fs::path path = folder.empty() ? root : root / folder;
        const bool flushed =
            std::any_of(watch.flushes.begin(), watch.flushes.end(), [&](const Flush& flush) {
              return flush.folder && flush.inPlace && fs::path(flush.path) == path;
            });
        EXPECT_TRUE(flushed) << "the folder " << path << " was not flushed once the font was in "
                             << "place";
      }
    }
  }
}

// A flush that fails is told: of the data, the old font stays and nothing is left behind; of a
// folder, the new font is in place but may not last, which the program hears of too.
TEST_F(SyncPosixTest, AFailedFlushIsTold) {
  for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
    for (const bool ofTheFolder : {false, true}) {
      SCOPED_TRACE(std::string(ofTheFolder ? "folder" : "data") +
                   (temporaries == Temporaries::Hidden ? " hidden" : ""));
      WriteFile(root / "a.kdf", "old");
      FlushWatch watch;
      watch.font = root / "a.kdf";
      (ofTheFolder ? watch.failFolder : watch.failFile) = EIO;
      EXPECT_EQ(Save(watch, temporaries), kDosWriteFault);
      EXPECT_EQ(ReadFile(root / "a.kdf"), ofTheFolder ? "new" : "old");
      EXPECT_EQ(Entries(), (std::vector<std::string>{"a.kdf", "sub"}));
    }
  }
}

// A folder that cannot be flushed does not keep the others from it: with the font's names in two
// folders and every folder's flush failing, each folder is still flushed once the font is in
// place, and the failure is told.
TEST_F(SyncPosixTest, EveryFolderIsFlushedAfterOneFails) {
  for (Temporaries temporaries : {Temporaries::Nameless, Temporaries::Hidden}) {
    SCOPED_TRACE(temporaries == Temporaries::Hidden ? "hidden" : "nameless");
    std::error_code ignored;
    fs::remove(root / "a.kdf", ignored);
    fs::remove(root / "sub" / "b.kdf", ignored);
    WriteFile(root / "a.kdf", "old");
    fs::create_hard_link(root / "a.kdf", root / "sub" / "b.kdf");
    FlushWatch watch;
    watch.font = root / "a.kdf";
    watch.failFolder = EIO;
    EXPECT_EQ(Save(watch, temporaries), kDosWriteFault);
    EXPECT_EQ(ReadFile(root / "sub" / "b.kdf"), "new");
    for (const fs::path& path : {root, root / "sub"}) {
      EXPECT_TRUE(std::any_of(
          watch.flushes.begin(), watch.flushes.end(),
          [&](const Flush& f) { return f.folder && f.inPlace && fs::path(f.path) == path; }))
          << "the folder " << path << " was not flushed";
    }
  }
}

}  // namespace
}  // namespace pc
