// The real folder's own calls: opening it, listing and reading, and a save's temporary file
// from its creation to its publication.
#include "pc/posix_folder/posix_host_folder.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/posix_folder/host_files.h"

namespace pc {
namespace {

// Nameless files can be named through /proc only; without it they are made with a hidden name.
bool NamelessFilesUsable() {
  static const bool usable = access("/proc/self/fd", X_OK) == 0;
  return usable;
}

// Attributes of the old file that the new one gets: what cp --preserve=all copies (the ACL is
// copied on its own), never this program's own marks.
int CopiedAttribute(const char* name, struct error_context* context) {
  return std::strncmp(name, "user.fenro.", 11) != 0 && attr_copy_check_permissions(name, context);
}

// Whether the old file has no attributes at all (so no ACL either: it is one) and the new one
// none but its own marks (so no ACL inherited from the folder's default). Copying the ACL and
// the attributes then comes to the permission bits, which the mode set after it gives, and
// libacl and libattr need not be loaded. Anything unusual, a failed call included, says no.
bool NoAttributesToCopy(int old, int fd) {
  if (flistxattr(old, nullptr, 0) != 0) return false;
  char names[256];
  const ssize_t length = flistxattr(fd, names, sizeof names);
  if (length < 0) return false;
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    if (std::strncmp(names + at, "user.fenro.", 11) != 0) return false;
  }
  return true;
}

// The process's umask, which only setting it tells; it is set back at once.
mode_t Umask() {
  const mode_t current = umask(0);
  umask(current);
  return current;
}

}  // namespace

std::unique_ptr<PosixHostFolder> PosixHostFolder::Open(const std::string& rootDir,
                                                       std::string& error, Resolution resolution,
                                                       Temporaries temporaries, Marks marks,
                                                       const std::string& recordsFolder) {
  const int fd = open(rootDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = rootDir + ": " + std::strerror(errno);
    return nullptr;
  }
#if !defined(__linux__)
  // A directory can be opened without read permission on some systems; listing it cannot. Linux
  // asks for read permission to open one for reading, so there the open has checked it already
  // (and the probe's five calls are spared on every conversion).
  DIR* probe = fdopendir(dup(fd));
  if (probe == nullptr) {
    error = rootDir + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  closedir(probe);
#endif
  return std::unique_ptr<PosixHostFolder>(
      new PosixHostFolder(fd, resolution, temporaries, marks, recordsFolder));
}

PosixHostFolder::~PosixHostFolder() {
  while (!temporaries_.empty()) Close(temporaries_.begin()->first);
  for (const StatFolder& kept : statFolders_) {
    if (kept.fd >= 0) close(kept.fd);
  }
  close(rootFd_);
}

int PosixHostFolder::VisitDirectory(const std::string& dir, const EntryVisitor& visit) {
  int fd = -1;
  if (int error = OpenBeneath(dir, O_RDONLY | O_DIRECTORY, 0, fd)) return error;
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    return error;
  }
  errno = 0;
  while (const dirent* entry = readdir(stream)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    HostEntryType type = HostEntryType::Other;
    switch (entry->d_type) {
      case DT_REG:
        type = HostEntryType::Regular;
        break;
      case DT_DIR:
        type = HostEntryType::Directory;
        break;
      case DT_LNK:
      case DT_UNKNOWN: {
        // Only links and file systems without d_type cost a stat; a link is followed only
        // beneath the root.
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          type = S_ISLNK(st.st_mode) ? LinkType(JoinHostPath(dir, name)) : TypeOf(st.st_mode);
        }
        break;
      }
      default:
        break;
    }
    visit(name, type);
    errno = 0;
  }
  const int error = errno;
  closedir(stream);
  return error;
}

int PosixHostFolder::OpenRead(const std::string& path, int& fd) {
  // Look before opening, so a device is never opened; open without blocking, so a FIFO swapped in
  // meanwhile cannot hang; and check again on the descriptor.
  HostStat before;
  if (int error = Stat(path, before)) return error;
  if (before.type != HostEntryType::Regular) {
    return before.type == HostEntryType::Directory ? EISDIR : EACCES;
  }
  int opened = -1;
  if (int error = OpenBeneath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, opened)) return error;
  struct stat st;
  if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(opened);
    return EACCES;
  }
  const int flags = fcntl(opened, F_GETFL);
  if (flags >= 0) fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  fd = opened;
  return 0;
}

int PosixHostFolder::Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = read(fd, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

bool PosixHostFolder::ThroughProc() const {
  return temporaryKind_ == Temporaries::Nameless && NamelessFilesUsable();
}

int PosixHostFolder::CreateTemporary(const std::string& dir, uint32_t mode, int& fd) {
  int dirFd = -1;
  if (int error = OpenBeneath(dir, O_RDONLY | O_DIRECTORY, 0, dirFd)) return error;
  Temporary temporary;
  int opened = -1;
  if (ThroughProc()) {
    opened = System([&] {
      return openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    });
  }
  if (opened < 0) {
    // File systems without nameless files (and EISDIR from kernels that predate them).
    if (int error = CreateHidden(dirFd, temporary.name, temporary.record, opened)) {
      close(dirFd);
      return error;
    }
    temporary.hidden = true;
  }
  if (!temporary.hidden) flock(opened, LOCK_EX | LOCK_NB);  // nameless: nobody else can hold it
  // The mark that tells a later save this file is one of its own; where the file system keeps no
  // such mark, a record says so instead.
  temporary.marked = Mark(opened);
  if (temporary.hidden && !temporary.marked && temporary.record < 0) {
    RecordUnmarked(dirFd, opened, temporary);
  }
  // A hidden one was made with no permissions, so that until now it showed as just made.
  if (temporary.hidden &&
      System([&] { return fchmod(opened, static_cast<mode_t>(mode) & ~Umask()); }) != 0) {
    const int error = errno;
    unlinkat(dirFd, temporary.name.c_str(), 0);
    records_.Drop(temporary.record);
    close(opened);
    close(dirFd);
    return error;
  }
  temporary.dirFd = dirFd;
  temporaries_[opened] = std::move(temporary);
  fd = opened;
  return 0;
}

int PosixHostFolder::Write(int fd, const uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = System([&] { return write(fd, data + done, size - done); });
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixHostFolder::Flush(int fd) {
  return System([&] { return fsync(fd); }) == 0 ? 0 : errno;
}

int PosixHostFolder::Close(int fd) {
  auto temporary = temporaries_.find(fd);
  if (temporary != temporaries_.end()) {
    Temporary& t = temporary->second;
    if (t.hidden) {
      unlinkat(t.dirFd, t.name.c_str(), 0);  // never published
    } else if (!t.name.empty() && t.marked) {
      fremovexattr(fd, kMadeHere);  // published: a font like any other now
    }
    records_.Drop(t.record);
    records_.Drop(t.linksRecord);
    if (t.replacedFd >= 0) close(t.replacedFd);
    close(t.dirFd);
    temporaries_.erase(temporary);
  }
  // On Linux the descriptor is released even when close reports EINTR.
  if (System([&] { return close(fd); }) == 0 || errno == EINTR) return 0;
  const int error = errno;
  close(fd);  // failed by the hook only: it is still open
  return error;
}

int PosixHostFolder::SetOwner(int fd, uint32_t owner, uint32_t group) {
  return System([&] { return fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)); }) ==
                 0
             ? 0
             : errno;
}

int PosixHostFolder::SetMode(int fd, uint32_t mode) {
  return System([&] { return fchmod(fd, static_cast<mode_t>(mode)); }) == 0 ? 0 : errno;
}

int PosixHostFolder::OpenToCopy(const std::string& oldPath, int& looked, int& old) {
  // The old file is looked at before it is opened, so nothing but a regular file is ever opened
  // (a device swapped in meanwhile is not), and opened again through that very descriptor;
  // without /proc, by its name, and only if that still leads to it. Another program (a save
  // racing this one) may have put another file there meanwhile: its attributes are the ones the
  // name shows then.
  constexpr int kTries = 8;
  for (int attempt = 0;; ++attempt) {
    if (int error = OpenBeneath(oldPath, O_PATH, 0, looked)) return error;
    struct stat st;
    if (fstat(looked, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(looked);
      looked = -1;
      return EACCES;
    }
    if (ThroughProc()) {
      const std::string self = "/proc/self/fd/" + std::to_string(looked);
      old =
          System([&] { return open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
      return old >= 0 ? 0 : errno;
    }
    if (int error = OpenBeneath(oldPath, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, old)) return error;
    struct stat opened;
    if (fstat(old, &opened) == 0 && SameFile(opened, st)) return 0;
    close(old);
    old = -1;
    if (attempt + 1 == kTries) return EACCES;
    close(looked);
    looked = -1;
  }
}

int PosixHostFolder::CopyAclAndXattrs(int fd, const std::string& oldPath) {
  // Where the file was looked at but cannot be opened, errno tells why.
  int looked = -1;
  int old = -1;
  const int opened = OpenToCopy(oldPath, looked, old);
  if (looked < 0) return opened;
  errno = opened;
  const std::string self = "/proc/self/fd/" + std::to_string(looked);
  int error = 0;
  const char* name = oldPath.c_str();
  if (old >= 0 && NoAttributesToCopy(old, fd)) {
    close(old);
  } else if (old >= 0) {
    // The ACL (or, without one, the permission bits), then every other attribute.
    if (System([&] { return perm_copy_fd(name, old, name, fd, nullptr); }) != 0) {
      error = errno;
    } else if (System([&] {
                 return attr_copy_fd(name, old, name, fd, CopiedAttribute, nullptr);
               }) != 0) {
      error = errno;
    }
    close(old);
  } else if (errno == EACCES && ThroughProc()) {
    // A file its user may write but not read still shows its ACL to anyone who may reach it;
    // its other attributes it shows to readers alone.
    const std::string mine = "/proc/self/fd/" + std::to_string(fd);
    if (System([&] { return perm_copy_file(self.c_str(), mine.c_str(), nullptr); }) != 0) {
      error = errno;
    }
  } else {
    error = errno;
  }
  close(looked);
  if (error == ENOTSUP) error = 0;  // a file system that keeps no attributes has none to copy
  return error;
}

int PosixHostFolder::Publish(int fd, const std::string& path) {
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end()) return EBADF;
  Temporary& t = it->second;
  if (!t.hidden && !t.name.empty()) return EINVAL;  // published already: it has its name
  int dirFd = -1;
  std::string name;
  if (int error = OpenParent(path, dirFd, name)) return error;
  // rename replaces a name in one step but takes a name, so the file first gets a hidden one in
  // the target's folder: its own, or a fresh link.
  std::string hidden;
  int record = -1;
  struct stat here, there;
  const bool sameFolder = t.dirFd >= 0 && fstat(dirFd, &here) == 0 && fstat(t.dirFd, &there) == 0 &&
                          SameFile(here, there);
  if (t.hidden && sameFolder) {
    hidden = t.name;
    record = t.record;
  } else {
    if (int error = LinkHidden(fd, t, dirFd, 0, hidden, record)) {
      close(dirFd);
      return error;
    }
  }
  // What the name holds now is kept (without opening it) to tell afterwards whether it still
  // has names this save did not reach.
  const int replaced = openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (System([&] { return renameat(dirFd, hidden.c_str(), dirFd, name.c_str()); }) != 0) {
    const int error = errno;
    if (hidden != t.name) {
      unlinkat(dirFd, hidden.c_str(), 0);
      records_.Drop(record);
    }
    if (replaced >= 0) close(replaced);
    close(dirFd);
    return error;
  }
  // From now on the file is known by its published name.
  if (record != t.record) records_.Drop(record);
  records_.Drop(t.record);
  t.record = -1;
  if (t.dirFd >= 0) close(t.dirFd);
  if (t.replacedFd >= 0) close(t.replacedFd);
  t.replacedFd = replaced;
  t.dirFd = dirFd;
  t.name = name;
  t.hidden = false;
  return 0;
}

int PosixHostFolder::SyncDirectory(const std::string& dir) {
  int fd = -1;
  if (int error = OpenBeneath(dir, O_RDONLY | O_DIRECTORY, 0, fd)) return error;
  int error = System([&] { return fsync(fd); }) == 0 ? 0 : errno;
  close(fd);
  // Some file systems cannot sync a folder; the rename is then as lasting as they make it.
  if (error == EINVAL || error == ENOTSUP) error = 0;
  return error;
}

int64_t PosixHostFolder::NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace pc
