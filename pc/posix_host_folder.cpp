#include "pc/posix_host_folder.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

namespace pc {
namespace {

// The *at calls take "." for the root itself.
const char* AtPath(const std::string& path) {
  return path.empty() ? "." : path.c_str();
}

HostEntryType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return HostEntryType::Regular;
  if (S_ISDIR(mode)) return HostEntryType::Directory;
  return HostEntryType::Other;
}

void FillStat(const struct stat& st, HostStat& out) {
  out.type = TypeOf(st.st_mode);
  out.ownerWritable = (st.st_mode & S_IWUSR) != 0;
  out.mode = st.st_mode & 07777;
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const uint64_t ctimeNs = static_cast<uint64_t>(st.st_ctim.tv_sec) * 1000000000 +
                           static_cast<uint64_t>(st.st_ctim.tv_nsec);
  out.changeStamp = (static_cast<uint64_t>(st.st_ino) * 0x9E3779B97F4A7C15ull) ^ ctimeNs ^
                    (static_cast<uint64_t>(st.st_nlink) << 48) ^ static_cast<uint64_t>(st.st_size);
  out.owner = st.st_uid;
  out.group = st.st_gid;
  out.linkCount = st.st_nlink;
  out.device = st.st_dev;
  out.inode = st.st_ino;
}

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in one path
// How many entries a search for a file's other names looks at before it gives up.
constexpr std::size_t kMaxNamesLooked = 100000;

void SplitInto(const std::string& path, std::deque<std::string>& parts, bool atFront) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) found.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (atFront) {
    parts.insert(parts.begin(), found.begin(), found.end());
  } else {
    parts.insert(parts.end(), found.begin(), found.end());
  }
}

// The link at name in dirFd, read; an absolute target leaves the root.
int ReadLinkBeneath(int dirFd, const std::string& name, std::string& target) {
  char link[4096];
  const ssize_t n = readlinkat(dirFd, name.c_str(), link, sizeof link);
  if (n < 0) return errno;
  if (static_cast<std::size_t>(n) >= sizeof link) return ENAMETOOLONG;
  target.assign(link, static_cast<std::size_t>(n));
  if (target.empty()) return ENOENT;
  return target.front() == '/' ? EXDEV : 0;
}

// Nameless files can be named through /proc only; without it they are made with a hidden name.
bool NamelessFilesUsable() {
  static const bool usable = access("/proc/self/fd", X_OK) == 0;
  return usable;
}

std::string HiddenName(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", PosixHostFolder::kTemporaryPrefix, slot);
  return name;
}

bool IsTemporaryName(const char* name) {
  const std::size_t prefix = std::strlen(PosixHostFolder::kTemporaryPrefix);
  return std::strncmp(name, PosixHostFolder::kTemporaryPrefix, prefix) == 0 &&
         std::strlen(name) == prefix + 2 &&
         std::isdigit(static_cast<unsigned char>(name[prefix])) &&
         std::isdigit(static_cast<unsigned char>(name[prefix + 1]));
}

// A file this program's save made carries kMadeHere, whose value is the file's own inode number:
// another file, a copy of it included, does not. A save that swaps the old file out to a hidden
// name records on its own file, in kSwappedOut, which hidden name and which inode that was.
constexpr const char* kMadeHere = "user.fenro.temporary";
constexpr const char* kSwappedOut = "user.fenro.swapped-out";

std::string AttributeOf(int fd, const char* attribute) {
  char value[64];
  const ssize_t n = fgetxattr(fd, attribute, value, sizeof value);
  return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

bool MadeHere(int fd, const struct stat& st) {
  return AttributeOf(fd, kMadeHere) == std::to_string(st.st_ino);
}

// Opens name in dirFd for a look at a file, never following a link or blocking on a FIFO.
int OpenToLook(int dirFd, const char* name) {
  return openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

}  // namespace

std::unique_ptr<PosixHostFolder> PosixHostFolder::Open(const std::string& rootDir,
                                                       std::string& error, Resolution resolution,
                                                       Temporaries temporaries) {
  const int fd = open(rootDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = rootDir + ": " + std::strerror(errno);
    return nullptr;
  }
  // A directory can be opened without read permission on some systems; listing it cannot.
  DIR* probe = fdopendir(dup(fd));
  if (probe == nullptr) {
    error = rootDir + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  closedir(probe);
  return std::unique_ptr<PosixHostFolder>(new PosixHostFolder(fd, resolution, temporaries));
}

PosixHostFolder::~PosixHostFolder() {
  while (!temporaries_.empty()) Close(temporaries_.begin()->first);
  for (const StatFolder& kept : statFolders_) {
    if (kept.fd >= 0) close(kept.fd);
  }
  close(rootFd_);
}

// --- Resolution beneath the root ---

int PosixHostFolder::OpenBeneath(const std::string& path, int flags, mode_t mode, int& fd) {
  flags |= O_CLOEXEC;
  if (resolution_ == Resolution::Kernel) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long opened =
        System([&] { return syscall(SYS_openat2, rootFd_, AtPath(path), &how, sizeof how); });
    if (opened >= 0) {
      fd = static_cast<int>(opened);
      return 0;
    }
    // Kernels before 5.6 lack it; sandboxes that filter it give ENOSYS or, in older ones, EPERM
    // (which an open for reading gives for no other reason), so that call is made by hand.
    if (errno != ENOSYS && errno != EPERM) return errno;
    if (errno == ENOSYS) resolution_ = Resolution::ByHand;
  }
  int dirFd = -1;
  std::string dirPath, name;
  if (int error = Walk(path, (flags & O_NOFOLLOW) == 0, dirFd, dirPath, name)) return error;
  // The last component was found to be no link; should one be put there meanwhile, it is not
  // followed.
  const int opened = System(
      [&] { return openat(dirFd, name.empty() ? "." : name.c_str(), flags | O_NOFOLLOW, mode); });
  const int error = opened < 0 ? errno : 0;
  if (dirFd != rootFd_) close(dirFd);
  if (opened < 0) return error;
  fd = opened;
  return 0;
}

int PosixHostFolder::Walk(const std::string& path, bool followLast, int& dirFd,
                          std::string& dirPath, std::string& name) {
  std::deque<std::string> parts;
  SplitInto(path, parts, false);
  std::vector<std::pair<int, std::string>> trail;  // the folders entered below the root
  auto top = [&] { return trail.empty() ? rootFd_ : trail.back().first; };
  auto release = [&] {
    for (auto& [fd, part] : trail) close(fd);
    trail.clear();
  };
  int links = 0;
  name.clear();
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (trail.empty()) {
        release();
        return EXDEV;
      }
      close(trail.back().first);
      trail.pop_back();
      continue;
    }
    const bool last = parts.empty();
    struct stat st;
    if (fstatat(top(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      if (last && error == ENOENT) {  // a name still to be created
        name = std::move(part);
        break;
      }
      release();
      return error;
    }
    if (S_ISLNK(st.st_mode) && (!last || followLast)) {
      std::string target;
      int error = ++links > kMaxLinks ? ELOOP : ReadLinkBeneath(top(), part, target);
      if (error != 0) {
        release();
        return error;
      }
      SplitInto(target, parts, true);
      continue;
    }
    if (last) {
      name = std::move(part);
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      release();
      return ENOTDIR;
    }
    const int opened = openat(top(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
      const int error = errno;
      release();
      return error;
    }
    trail.emplace_back(opened, std::move(part));
  }
  dirPath.clear();
  for (const auto& [fd, part] : trail) dirPath = JoinHostPath(dirPath, part);
  dirFd = top();
  if (!trail.empty()) {
    trail.pop_back();  // handed to the caller
    release();
  }
  return 0;
}

int PosixHostFolder::OpenParent(const std::string& path, int& dirFd, std::string& name) {
  const std::size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EINVAL;
  return OpenBeneath(slash == std::string::npos ? "" : path.substr(0, slash), O_PATH | O_DIRECTORY,
                     0, dirFd);
}

HostEntryType PosixHostFolder::LinkType(const std::string& path) {
  int fd = -1;
  if (OpenBeneath(path, O_PATH, 0, fd) != 0) return HostEntryType::Other;
  struct stat st;
  const HostEntryType type = fstat(fd, &st) == 0 ? TypeOf(st.st_mode) : HostEntryType::Other;
  close(fd);
  return type;
}

int PosixHostFolder::ListDirectory(const std::string& dir, std::vector<HostEntry>& entries) {
  entries.clear();
  return VisitDirectory(dir, [&](std::string_view name, HostEntryType type) {
    entries.push_back({std::string(name), type});
  });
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

void PosixHostFolder::KeepStatFolder(const std::string& path, int fd) {
  int slot = statFolders_[0].path == path ? 0 : statFolders_[1].path == path ? 1 : -1;
  if (slot < 0) slot = 1 - lastStatFolder_;
  StatFolder& kept = statFolders_[slot];
  if (kept.fd >= 0) close(kept.fd);
  kept.path = path;
  kept.fd = fd;
  lastStatFolder_ = slot;
}

// 0 and stat filled, or an error: ENOENT where the entry is gone, EAGAIN where only a full
// resolution can tell (the folder is not kept, or the entry is a link).
int PosixHostFolder::StatThroughFolder(const std::string& path, HostStat& stat) {
  const std::size_t slash = path.rfind('/');
  const char* name = slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
  if (*name == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return EAGAIN;
  int dirFd = -1;
  if (slash == std::string::npos) {
    dirFd = rootFd_;  // an entry of the root has no folders to resolve
  } else {
    const std::string_view dir(path.data(), slash);
    for (int slot = 0; slot < 2; ++slot) {
      if (statFolders_[slot].fd >= 0 && statFolders_[slot].path == dir) {
        dirFd = statFolders_[slot].fd;
        lastStatFolder_ = slot;
      }
    }
    if (dirFd < 0) return EAGAIN;
  }
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? ENOENT : EAGAIN;
  // A folder is resolved in full, and kept for the stats of its entries.
  if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return EAGAIN;
  FillStat(st, stat);
  return 0;
}

int PosixHostFolder::Stat(const std::string& path, HostStat& stat) {
  if (const int error = StatThroughFolder(path, stat); error != EAGAIN) return error;
  int fd = -1;
  const int error = OpenBeneath(path, O_PATH, 0, fd);
  if (error == EXDEV) {
    // The link that leads outside is still shown, as what it is: no file that can be opened.
    int dirFd = -1;
    std::string name;
    struct stat st;
    if (OpenParent(path, dirFd, name) == 0) {
      if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        FillStat(st, stat);
        stat.type = HostEntryType::Other;
        stat.ownerWritable = false;
        stat.size = 0;
      }
      close(dirFd);
    }
    return EXDEV;
  }
  if (error != 0) return error;
  struct stat st;
  const int statError = fstat(fd, &st) == 0 ? 0 : errno;
  if (statError == 0 && S_ISDIR(st.st_mode) && !path.empty()) {
    KeepStatFolder(path, fd);
  } else {
    close(fd);
  }
  if (statError != 0) return statError;
  FillStat(st, stat);
  return 0;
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

// A file with a hidden name is made with no permissions at all, and marked before it gets any
// bytes or permissions.
bool IsJustCreated(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0 && st.st_size == 0 && st.st_nlink == 1 &&
         st.st_uid == geteuid();
}

// The process's umask, which only setting it tells; it is set back at once.
mode_t Umask() {
  const mode_t current = umask(0);
  umask(current);
  return current;
}

// A hidden name is removed only when what it leads to can be told to be a killed save's:
//  - a file marked kMadeHere with its own inode that no running save holds locked (every save
//    locks its file from creation to close); its content is a new font never published, or one
//    that has its published names as well;
//  - or the old file a save swapped out, where the file that save published under the old
//    file's name records that very name and inode in kSwappedOut and is no longer locked;
//  - or, where nameless files cannot be made, a file as the creation of one with a hidden name
//    leaves it for a moment before its mark: the user's own, empty, with no permission bits.
// Anything else under a hidden name, a user's file of the same name included, stays.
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
        fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == st.st_ino && named.st_dev == st.st_dev) {
      unlinkat(dirFd, name.c_str(), 0);
    }
    close(fd);
  }
}

void PosixHostFolder::SweepSwappedOut(int dirFd, const std::string& name) {
  const int fd = OpenToLook(dirFd, name.c_str());
  if (fd < 0) return;
  struct stat st;
  const std::string record = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && MadeHere(fd, st)
                                 ? AttributeOf(fd, kSwappedOut)
                                 : std::string();
  // The record names the folder too: the file has its other names in other folders.
  struct stat folder;
  const std::size_t colon = record.find(':');
  if (colon != std::string::npos && fstat(dirFd, &folder) == 0 &&
      record.substr(colon + 1).rfind(std::to_string(folder.st_ino) + ":", 0) == 0 &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    const std::string hidden = record.substr(0, colon);
    const std::string inode = record.substr(record.rfind(':') + 1);
    const int out = IsTemporaryName(hidden.c_str()) ? OpenToLook(dirFd, hidden.c_str()) : -1;
    struct stat outStat;
    // A running save's file is locked: an inode number used again is never taken for the old.
    if (out >= 0 && fstat(out, &outStat) == 0 && S_ISREG(outStat.st_mode) &&
        outStat.st_dev == st.st_dev && std::to_string(outStat.st_ino) == inode &&
        flock(out, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(dirFd, hidden.c_str(), 0);
    }
    if (out >= 0) close(out);
    fremovexattr(fd, kSwappedOut);
  }
  close(fd);
}

int PosixHostFolder::CreateTemporary(const std::string& dir, uint32_t mode, int& fd) {
  int dirFd = -1;
  if (int error = OpenBeneath(dir, O_RDONLY | O_DIRECTORY, 0, dirFd)) return error;
  SweepTemporaries(dirFd);
  Temporary temporary;
  int opened = -1;
  if (temporaryKind_ == Temporaries::Nameless && NamelessFilesUsable()) {
    opened = System([&] {
      return openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    });
  }
  if (opened < 0) {
    // File systems without nameless files (and EISDIR from kernels that predate them).
    errno = EEXIST;
    for (int slot = 0; slot < kHiddenNames && opened < 0; ++slot) {
      temporary.name = HiddenName(slot);
      opened = System([&] {
        return openat(dirFd, temporary.name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
      });
      if (opened < 0) {
        if (errno != EEXIST) break;
        continue;
      }
      // Another save's sweep may have taken the file for a dead one before it was locked here;
      // it is ours only if the lock holds and the name still leads to it.
      struct stat mine, named;
      if (flock(opened, LOCK_EX | LOCK_NB) != 0 || fstat(opened, &mine) != 0 ||
          fstatat(dirFd, temporary.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
          mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
        close(opened);
        opened = -1;
        errno = EEXIST;
      }
    }
    if (opened < 0) {
      const int error = errno == EEXIST ? EBUSY : errno;  // every hidden name is in use
      close(dirFd);
      return error;
    }
    temporary.hidden = true;
  }
  if (!temporary.hidden) flock(opened, LOCK_EX | LOCK_NB);  // nameless: nobody else can hold it
  // The mark that tells a later save this file is one of its own (where the file system keeps
  // attributes; elsewhere a killed save's file is never removed).
  struct stat st;
  if (fstat(opened, &st) == 0) {
    const std::string inode = std::to_string(st.st_ino);
    fsetxattr(opened, kMadeHere, inode.data(), inode.size(), 0);
  }
  // A hidden one was made with no permissions, so that until now it showed as just made.
  if (temporary.hidden &&
      System([&] { return fchmod(opened, static_cast<mode_t>(mode) & ~Umask()); }) != 0) {
    const int error = errno;
    unlinkat(dirFd, temporary.name.c_str(), 0);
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
    } else if (!t.name.empty()) {
      fremovexattr(fd, kMadeHere);  // published: a font like any other now
    }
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

int PosixHostFolder::KeepAttributes(int fd, const std::string& oldPath) {
  // The old file is looked at before it is opened, so nothing but a regular file is ever opened
  // (a device swapped in meanwhile is not), and opened again through that very descriptor.
  int looked = -1;
  if (int error = OpenBeneath(oldPath, O_PATH, 0, looked)) return error;
  struct stat st;
  if (fstat(looked, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(looked);
    return EACCES;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(looked);
  int old = -1;
  if (NamelessFilesUsable()) {
    old = System([&] { return open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  } else {
    OpenBeneath(oldPath, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, old);
    struct stat opened;
    if (old >= 0 &&
        (fstat(old, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)) {
      close(old);
      old = -1;
      errno = EACCES;
    }
  }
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
  } else if (errno == EACCES && NamelessFilesUsable()) {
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

int PosixHostFolder::LinkHidden(int fd, const Temporary& t, int dirFd, std::string& hidden) {
  int error = EBUSY;  // every hidden name is in use
  for (int slot = 0; slot < kHiddenNames; ++slot) {
    hidden = HiddenName(slot);
    // Through the descriptor where the host allows it: a name the file had may meanwhile
    // belong to another save's file.
    int linked = -1;
    if (NamelessFilesUsable()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      linked = System(
          [&] { return linkat(AT_FDCWD, self.c_str(), dirFd, hidden.c_str(), AT_SYMLINK_FOLLOW); });
    } else if (!t.name.empty()) {
      linked = System([&] { return linkat(t.dirFd, t.name.c_str(), dirFd, hidden.c_str(), 0); });
    } else {
      errno = ENOENT;
    }
    if (linked == 0) {
      // Linked by name, it is the file only if nobody put another under that name meanwhile.
      struct stat mine, named;
      if (fstat(fd, &mine) == 0 &&
          fstatat(dirFd, hidden.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
        return 0;
      }
      unlinkat(dirFd, hidden.c_str(), 0);
      return EAGAIN;
    }
    if (errno != EEXIST) return errno;
  }
  return error;
}

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

int PosixHostFolder::Publish(int fd, const std::string& path) {
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end()) return EBADF;
  Temporary& t = it->second;
  int dirFd = -1;
  std::string name;
  if (int error = OpenParent(path, dirFd, name)) return error;
  // rename replaces a name in one step but takes a name, so the file first gets a hidden one in
  // the target's folder: its own, or a fresh link.
  SweepSwappedOut(dirFd, name);
  std::string hidden;
  if (t.hidden) {
    struct stat here, there;
    if (fstat(dirFd, &here) == 0 && fstat(t.dirFd, &there) == 0 && SameFile(here, there)) {
      hidden = t.name;
    }
  }
  if (hidden.empty()) {
    if (t.dirFd >= 0) {
      struct stat here, there;
      if (fstat(dirFd, &here) != 0 || fstat(t.dirFd, &there) != 0 || !SameFile(here, there)) {
        SweepTemporaries(dirFd);
      }
    }
    if (int error = LinkHidden(fd, t, dirFd, hidden)) {
      close(dirFd);
      return error;
    }
  }
  if (System([&] { return renameat(dirFd, hidden.c_str(), dirFd, name.c_str()); }) != 0) {
    const int error = errno;
    if (hidden != t.name) unlinkat(dirFd, hidden.c_str(), 0);
    close(dirFd);
    return error;
  }
  // From now on the file is known by its published name.
  if (t.dirFd >= 0) close(t.dirFd);
  t.dirFd = dirFd;
  t.name = name;
  t.hidden = false;
  return 0;
}

int PosixHostFolder::Replace(int fd, const std::string& path, const HostStat& old) {
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end() || it->second.hidden || it->second.name.empty()) return EBADF;
  Temporary& t = it->second;
  int dirFd = -1;
  std::string name;
  if (int error = OpenParent(path, dirFd, name)) return error;
  auto finish = [&](int error) {
    close(dirFd);
    return error;
  };
  SweepTemporaries(dirFd);
  SweepSwappedOut(dirFd, name);
  std::string hidden;
  if (int error = LinkHidden(fd, t, dirFd, hidden)) return finish(error);
  // The swap puts the new file under the name and what the name held under the hidden one, in
  // one step; only then is it known what that was. Should a kill come before the hidden name is
  // gone, the record on the new file lets a later save remove it.
  struct stat mine, folder;
  if (fstat(fd, &mine) == 0 && fstat(dirFd, &folder) == 0) {
    const std::string record =
        hidden + ":" + std::to_string(folder.st_ino) + ":" + std::to_string(old.inode);
    fsetxattr(fd, kSwappedOut, record.data(), record.size(), 0);
  }
  auto dropRecord = [&] { fremovexattr(fd, kSwappedOut); };
  if (System([&] {
        return renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
      }) != 0) {
    const int error = errno == ENOENT ? ESTALE : errno;
    unlinkat(dirFd, hidden.c_str(), 0);
    dropRecord();
    return finish(error);
  }
  struct stat out;
  const bool wasOld = fstatat(dirFd, hidden.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(out.st_mode) && out.st_dev == old.device && out.st_ino == old.inode;
  if (wasOld) {
    unlinkat(dirFd, hidden.c_str(), 0);
    dropRecord();
    return finish(0);
  }
  // Another file was there: it goes back under its name, and the new file's hidden name goes.
  renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
  struct stat back;
  if (fstatat(dirFd, hidden.c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(back, mine)) {
    unlinkat(dirFd, hidden.c_str(), 0);
  }
  dropRecord();
  return finish(ESTALE);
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

int PosixHostFolder::ResolveLink(const std::string& path, std::string& target) {
  int dirFd = -1;
  std::string dirPath, name;
  if (int error = Walk(path, true, dirFd, dirPath, name)) return error;
  if (dirFd != rootFd_) close(dirFd);
  target = JoinHostPath(dirPath, name);
  return 0;
}

int PosixHostFolder::OtherNames(const std::string& path, std::vector<std::string>& names,
                                bool& complete) {
  names.clear();
  complete = true;
  int fd = -1;
  if (int error = OpenBeneath(path, O_PATH, 0, fd)) return error;
  struct stat file;
  if (fstat(fd, &file) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  std::string self;
  if (int error = ResolveLink(path, self)) {
    close(fd);
    return error;
  }
  if (file.st_nlink <= 1) {
    close(fd);
    return 0;
  }
  // Hard links share the file system, so the search never enters another one, nor a link. The
  // file's own folder comes first, then the root's tree; each folder is read once, and only the
  // entries of the folders read count against the limit.
  struct stat rootStat;
  if (fstat(rootFd_, &rootStat) != 0) return errno;
  std::deque<std::string> folders{HostParent(self), ""};
  std::set<std::string> read;
  std::size_t looked = 0;
  std::size_t hidden = 0;  // hidden names met: a killed save's, swept, or a running one's
  const std::size_t wanted = file.st_nlink - 1;
  while (names.size() + hidden < wanted && looked < kMaxNamesLooked && !folders.empty()) {
    const std::string dir = std::move(folders.front());
    folders.pop_front();
    if (!read.insert(dir).second) continue;
    int dirFd = -1;
    if (OpenBeneath(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, dirFd) != 0) continue;
    DIR* stream = fdopendir(dirFd);
    if (stream == nullptr) {
      close(dirFd);
      continue;
    }
    bool sweep = false;
    while (const dirent* entry = readdir(stream)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (++looked > kMaxNamesLooked) break;
      if (entry->d_type != DT_REG && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) {
        continue;
      }
      struct stat st;
      if (fstatat(dirfd(stream), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const std::string child = JoinHostPath(dir, entry->d_name);
      if (S_ISDIR(st.st_mode)) {
        if (st.st_dev == rootStat.st_dev && read.count(child) == 0) folders.push_back(child);
      } else if (S_ISREG(st.st_mode) && st.st_dev == file.st_dev && st.st_ino == file.st_ino &&
                 child != self && std::find(names.begin(), names.end(), child) == names.end()) {
        // A hidden name is no name of the font: it is what a killed save left, removed here.
        if (IsTemporaryName(entry->d_name)) {
          sweep = true;
          ++hidden;
        } else {
          names.push_back(child);
        }
      }
    }
    if (sweep) SweepTemporaries(dirfd(stream));
    closedir(stream);
  }
  // The count now, after the sweep, and without the running saves' hidden names met.
  struct stat now;
  const std::size_t count = fstat(fd, &now) == 0 ? now.st_nlink : file.st_nlink;
  close(fd);
  complete = names.size() + hidden + 1 >= count;
  return 0;
}

int64_t PosixHostFolder::NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace pc
