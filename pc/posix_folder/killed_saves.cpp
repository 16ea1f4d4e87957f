// What a killed save may leave under a hidden name: how a save makes and marks its hidden files
// and records what no mark tells, and how the next save in a folder sweeps what it can tell was
// a killed save's.
#include "pc/posix_folder/posix_host_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/posix_folder/host_files.h"

namespace pc {
namespace {

// Opens name in dirFd for a look at a file, never following a link or blocking on a FIFO.
int OpenToLook(int dirFd, const char* name) {
  return openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A file with a hidden name is made with the sticky bit alone, which no save leaves on a font and
// which a user's own empty file with no permissions lacks, and marked before it gets any bytes or
// permissions.
constexpr mode_t kJustCreatedMode = S_ISVTX;

bool IsJustCreated(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 07777) == kJustCreatedMode && st.st_size == 0 &&
         st.st_nlink == 1 && st.st_uid == geteuid();
}

}  // namespace

// A hidden name is removed only when what it leads to can be told to be a killed save's:
//  - a file marked kMadeHere with its own inode that no running save holds locked (every save
//    locks its file from creation to close); its content is a new font never published, or one
//    that has its published names as well;
//  - or a file that a record of a killed save (see leftover_records.h) names in that folder
//    under that name: the save's new file, or the old file it swapped out;
//  - or a file as the creation of one with a fixed hidden name leaves it for a moment before its
//    mark or record: the user's own, empty, with the sticky bit alone.
// Anything else under a hidden name, a user's file of the same name included, stays.
void PosixHostFolder::SweepLeftovers(const std::string& dir) {
  int dirFd = -1;
  if (OpenBeneath(dir, O_RDONLY | O_DIRECTORY, 0, dirFd) != 0) return;
  SweepLeftovers(dirFd);
  close(dirFd);
}

void PosixHostFolder::SweepLeftovers(int dirFd) {
  SweepTemporaries(dirFd);
  struct stat folder;
  if (fstat(dirFd, &folder) != 0) return;
  records_.Sweep(folder.st_dev, folder.st_ino,
                 [&](const LeftoverRecord& record) { RemoveRecorded(dirFd, record); });
}

void PosixHostFolder::SweepTemporaries(int dirFd) {
  for (int slot = 0; slot < kHiddenNames; ++slot) {
    const std::string name = HiddenName(slot);
    struct stat first;
    if (fstatat(dirFd, name.c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const int fd = OpenToLook(dirFd, name.c_str());
    if (IsJustCreated(first)) {
      // Left between its creation and its mark: empty, so nothing can be lost with it.
      if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dirFd, name.c_str(), 0);
    }
    if (fd < 0) continue;
    struct stat st, named;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && MadeHere(fd, st) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, st)) {
      unlinkat(dirFd, name.c_str(), 0);
    }
    close(fd);
  }
}

// A file with a fixed hidden name that could not be marked moves to a name nobody can guess,
// recorded first: a record that named a fixed name could, once the file is gone, name another
// user's file there that happens to have its inode number.
void PosixHostFolder::RecordUnmarked(int dirFd, int fd, Temporary& temporary) {
  struct stat st, folder;
  if (fstat(fd, &st) != 0 || fstat(dirFd, &folder) != 0) return;
  for (int attempt = 0; attempt < kRandomTries; ++attempt) {
    const std::string name = RandomHiddenName();
    const int record = records_.Keep({folder.st_dev, folder.st_ino, name, {st.st_ino}, {}});
    if (record < 0) return;  // no record can be kept: the fixed name stays, as on a mark's lack
    if (renameat2(dirFd, temporary.name.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) {
      temporary.name = name;
      temporary.record = record;
      return;
    }
    records_.Drop(record);
    if (errno != EEXIST) return;
  }
}

void PosixHostFolder::RemoveRecorded(int dirFd, const LeftoverRecord& record) {
  const char* name = record.name.c_str();
  if (!IsRandomHiddenName(name)) return;
  const int fd = OpenToLook(dirFd, name);
  if (fd < 0) return;
  struct stat st, named;
  // Records name only names nobody could guess; a record made before its file holds no inode.
  // A running save's own file is locked.
  const auto recorded = [&] {
    if (record.inodes.empty()) return st.st_uid == geteuid();
    return std::find(record.inodes.begin(), record.inodes.end(), st.st_ino) != record.inodes.end();
  };
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && recorded() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(named, st)) {
    unlinkat(dirFd, name, 0);
  }
  close(fd);
}

bool PosixHostFolder::Mark(int fd) {
  struct stat st;
  if (marks_ == Marks::None || fstat(fd, &st) != 0) return false;
  const std::string inode = std::to_string(st.st_ino);
  return fsetxattr(fd, kMadeHere, inode.data(), inode.size(), 0) == 0;
}

int PosixHostFolder::CreateHidden(int dirFd, std::string& name, int& record, int& fd) {
  record = -1;
  struct stat folder;
  if (fstat(dirFd, &folder) != 0) return errno;
  // The fixed names first, then names nobody can guess, each recorded before it is made.
  for (int attempt = 0; attempt < kHiddenNames + kRandomTries; ++attempt) {
    const bool fixed = attempt < kHiddenNames;
    name = fixed ? HiddenName(attempt) : RandomHiddenName();
    if (!fixed) {
      const LeftoverRecord made{folder.st_dev, folder.st_ino, name, {}, {}};
      if (record < 0) {
        record = records_.Keep(made);
      } else {
        records_.Rewrite(record, made);
      }
    }
    const int opened = System([&] {
      return openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    kJustCreatedMode);
    });
    if (opened < 0) {
      if (errno == EEXIST) continue;
      const int error = errno;
      records_.Drop(record);
      record = -1;
      return error;
    }
    // Another save's sweep may have taken the file for a dead one before it was locked here;
    // it is ours only if the lock holds and the name still leads to it.
    struct stat mine, named;
    if (flock(opened, LOCK_EX | LOCK_NB) != 0 || fstat(opened, &mine) != 0 ||
        fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(mine, named)) {
      close(opened);
      continue;
    }
    fd = opened;
    return 0;
  }
  records_.Drop(record);
  record = -1;
  return EBUSY;
}

}  // namespace pc
