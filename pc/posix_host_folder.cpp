#include "pc/posix_host_folder.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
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
  out.changeStamp = ChangeStamp(st.st_ino, ctimeNs, st.st_nlink, static_cast<uint64_t>(st.st_size));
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

// Sixteen hex digits from the kernel's random source, where the few fixed names are taken.
constexpr std::size_t kRandomDigits = 16;
constexpr int kRandomTries = 8;

std::string RandomHiddenName() {
  unsigned char bytes[kRandomDigits / 2] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string name = PosixHostFolder::kTemporaryPrefix;
  for (unsigned char byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    name += digits;
  }
  return name;
}

bool AllOf(const char* text, std::size_t count, int (*is)(int)) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!is(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool IsRandomHiddenName(const char* name) {
  const std::size_t prefix = std::strlen(PosixHostFolder::kTemporaryPrefix);
  return std::strncmp(name, PosixHostFolder::kTemporaryPrefix, prefix) == 0 &&
         std::strlen(name) == prefix + kRandomDigits &&
         AllOf(name + prefix, kRandomDigits,
               [](int c) { return std::isdigit(c) || (c >= 'a' && c <= 'f') ? 1 : 0; });
}

// A hidden name a save gives a file for a moment: one of the fixed few, or a random one.
bool IsTemporaryName(const char* name) {
  const std::size_t prefix = std::strlen(PosixHostFolder::kTemporaryPrefix);
  const bool fixed = std::strncmp(name, PosixHostFolder::kTemporaryPrefix, prefix) == 0 &&
                     std::strlen(name) == prefix + 2 && AllOf(name + prefix, 2, isdigit);
  return fixed || IsRandomHiddenName(name);
}

// A file this program's save made carries kMadeHere, whose value is the file's own inode number:
// another file, a copy of it included, does not. What a mark cannot tell (the old file a save
// swaps out to a hidden name, a name nobody can guess) a record in the user's folder of records
// tells.
constexpr const char* kMadeHere = "user.fenro.temporary";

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
  // A directory can be opened without read permission on some systems; listing it cannot.
  DIR* probe = fdopendir(dup(fd));
  if (probe == nullptr) {
    error = rootDir + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  closedir(probe);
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
    // (which an open for reading gives for no other reason), so that call is made by hand. So is
    // one it refused with EAGAIN: a path with ".." while any rename ran, anywhere.
    if (errno != ENOSYS && errno != EPERM && errno != EAGAIN) return errno;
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

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file with a hidden name is made with the sticky bit alone, which no save leaves on a font and
// which a user's own empty file with no permissions lacks, and marked before it gets any bytes or
// permissions.
constexpr mode_t kJustCreatedMode = S_ISVTX;

bool IsJustCreated(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 07777) == kJustCreatedMode && st.st_size == 0 &&
         st.st_nlink == 1 && st.st_uid == geteuid();
}

// The process's umask, which only setting it tells; it is set back at once.
mode_t Umask() {
  const mode_t current = umask(0);
  umask(current);
  return current;
}

}  // namespace

// A hidden name is removed only when what it leads to can be told to be a killed save's:
//  - a file marked kMadeHere with its own inode that no running save holds locked (every save
//    locks its file from creation to close); its content is a new font never published, or one
//    that has its published names as well;
//  - or a file that a record of a killed save (see pc/leftover_records.h) names in that folder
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
  if (old >= 0) {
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

int PosixHostFolder::LinkHidden(int fd, const Temporary& t, int dirFd, uint64_t swappedOut,
                                std::string& hidden, int& record) {
  record = -1;
  struct stat mine, folder;
  if (fstat(fd, &mine) != 0 || fstat(dirFd, &folder) != 0) return errno;
  // Where no mark tells the file for a save's own, and where the name is to hold the old file
  // swapped out, the name is one nobody can guess, recorded before the file gets it; so is it
  // where the fixed names are taken.
  LeftoverRecord made{folder.st_dev, folder.st_ino, "", {mine.st_ino}, {}};
  if (swappedOut != 0) made.inodes.push_back(swappedOut);
  const int fixedNames = !t.marked || swappedOut != 0 ? 0 : kHiddenNames;
  for (int attempt = 0; attempt < fixedNames + kRandomTries; ++attempt) {
    hidden = attempt < fixedNames ? HiddenName(attempt) : RandomHiddenName();
    if (attempt >= fixedNames) {
      made.name = hidden;
      if (record < 0) {
        record = records_.Keep(made);
      } else {
        records_.Rewrite(record, made);
      }
    }
    // Through the descriptor where the host allows it: a name the file had may meanwhile
    // belong to another save's file.
    int linked = -1;
    if (ThroughProc()) {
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
      struct stat named;
      if (fstatat(dirFd, hidden.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(mine, named)) {
        return 0;
      }
      unlinkat(dirFd, hidden.c_str(), 0);
      records_.Drop(record);
      record = -1;
      return EAGAIN;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno == EEXIST ? EBUSY : errno;
  records_.Drop(record);
  record = -1;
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

void PosixHostFolder::RecordLinksToReplace(int fd, const std::vector<std::string>& names,
                                           const HostStat& old) {
  auto it = temporaries_.find(fd);
  struct stat mine, root;
  if (it == temporaries_.end() || names.empty() || fstat(fd, &mine) != 0 ||
      fstat(rootFd_, &root) != 0) {
    return;
  }
  LeftoverRecord record{root.st_dev, root.st_ino, "", {mine.st_ino, old.inode}, {}};
  for (const std::string& name : names) {
    const auto mended = mending_.find(name);
    record.links.push_back({name, mended != mending_.end() ? mended->second : old.inode});
  }
  records_.Drop(it->second.linksRecord);
  it->second.linksRecord = records_.Keep(record);
  // This record holds the names the killed save's told, if any.
  if (it->second.linksRecord >= 0 && !mendingRecord_.empty()) records_.Remove(mendingRecord_);
  mendingRecord_.clear();
}

int PosixHostFolder::NamesLeftOfReplaced(int fd, uint64_t& names) {
  names = 0;
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end() || it->second.replacedFd < 0) return 0;
  struct stat st;
  if (fstat(it->second.replacedFd, &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) names = st.st_nlink;
  return 0;
}

int PosixHostFolder::ReplaceIfUnchanged(int fd, const std::string& path, const HostStat& old) {
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end() || it->second.hidden || it->second.name.empty()) return EBADF;
  Temporary& t = it->second;
  int dirFd = -1;
  std::string name;
  if (int error = OpenParent(path, dirFd, name)) return error;
  int record = -1;
  auto finish = [&](int error) {
    records_.Drop(record);
    close(dirFd);
    return error;
  };
  // The swap puts the new file under the name and what the name held under the hidden one, in
  // one step; only then is it known what that was. Should a kill come before the hidden name is
  // gone, its record lets a later save remove it.
  const auto mended = mending_.find(path);
  const uint64_t oldInode = mended != mending_.end() ? mended->second : old.inode;
  std::string hidden;
  if (int error = LinkHidden(fd, t, dirFd, oldInode, hidden, record)) return finish(error);
  if (System([&] {
        return renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
      }) != 0) {
    const int error = errno == ENOENT ? ESTALE : errno;
    unlinkat(dirFd, hidden.c_str(), 0);
    return finish(error);
  }
  Checkpoint();
  struct stat out;
  const bool wasOld = fstatat(dirFd, hidden.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(out.st_mode) && out.st_dev == old.device && out.st_ino == oldInode;
  if (wasOld) {
    unlinkat(dirFd, hidden.c_str(), 0);
    return finish(0);
  }
  // Another file was there: it goes back under its name, and the new file's hidden name goes.
  renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
  struct stat mine, back;
  if (fstat(fd, &mine) == 0 && fstatat(dirFd, hidden.c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(back, mine)) {
    unlinkat(dirFd, hidden.c_str(), 0);
  }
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

int PosixHostFolder::FindHardLinks(const std::string& path, std::vector<std::string>& names,
                                   bool& complete, std::vector<std::string>* leftoversIn) {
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
  MendingNames(file, self, names);
  if (file.st_nlink <= 1) {
    close(fd);
    AddMendingNames(names);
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
    if (sweep && leftoversIn != nullptr) leftoversIn->push_back(dir);
    closedir(stream);
  }
  // The count now, after the sweep, and without the running saves' hidden names met.
  struct stat now;
  const std::size_t count = fstat(fd, &now) == 0 ? now.st_nlink : file.st_nlink;
  close(fd);
  complete = names.size() + hidden + 1 >= count;
  AddMendingNames(names);
  return 0;
}

void PosixHostFolder::MendingNames(const struct stat& file, const std::string& self,
                                   std::vector<std::string>& found) {
  mending_.clear();
  mendingRecord_.clear();
  struct stat root;
  LeftoverRecord record;
  std::string id;
  if (fstat(rootFd_, &root) != 0 ||
      !records_.FindLinks(root.st_dev, root.st_ino, file.st_ino, record, id)) {
    return;
  }
  // Only a name that still holds the file it held then is mended: another program may have put
  // its own there since, or a later save its new font.
  for (const LeftoverRecord::Link& link : record.links) {
    HostStat now;
    if (link.path != self && Stat(link.path, now) == 0 && now.type == HostEntryType::Regular &&
        now.device == file.st_dev && now.inode == link.inode &&
        std::find(found.begin(), found.end(), link.path) == found.end()) {
      mending_[link.path] = link.inode;
    }
  }
  // The record goes once this save's own holds its names; at once where it names none now.
  if (mending_.empty()) {
    records_.Remove(id);
  } else {
    mendingRecord_ = id;
  }
}

void PosixHostFolder::AddMendingNames(std::vector<std::string>& names) {
  for (const auto& [path, inode] : mending_) {
    if (std::find(names.begin(), names.end(), path) == names.end()) names.push_back(path);
  }
}

int64_t PosixHostFolder::NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace pc
