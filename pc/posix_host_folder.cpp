#include "pc/posix_host_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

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
}

}  // namespace

std::unique_ptr<PosixHostFolder> PosixHostFolder::Open(const std::string& rootDir,
                                                       std::string& error) {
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
  return std::unique_ptr<PosixHostFolder>(new PosixHostFolder(fd));
}

PosixHostFolder::~PosixHostFolder() {
  close(rootFd_);
}

int PosixHostFolder::ListDirectory(const std::string& dir, std::vector<HostEntry>& entries) {
  entries.clear();
  return VisitDirectory(dir, [&](std::string_view name, HostEntryType type) {
    entries.push_back({std::string(name), type});
  });
}

int PosixHostFolder::VisitDirectory(const std::string& dir, const EntryVisitor& visit) {
  const int fd = openat(rootFd_, AtPath(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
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
        // Only links and file systems without d_type cost a stat.
        struct stat st;
        if (fstatat(fd, name, &st, 0) == 0) type = TypeOf(st.st_mode);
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

int PosixHostFolder::Stat(const std::string& path, HostStat& stat) {
  struct stat st;
  if (fstatat(rootFd_, AtPath(path), &st, 0) != 0) return errno;
  FillStat(st, stat);
  return 0;
}

int PosixHostFolder::OpenRead(const std::string& path, int& fd) {
  // Look before opening, so a device is never opened; open without blocking, so a FIFO swapped in
  // meanwhile cannot hang; and check again on the descriptor.
  struct stat st;
  if (fstatat(rootFd_, AtPath(path), &st, 0) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  const int opened = openat(rootFd_, AtPath(path), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return errno;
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

int PosixHostFolder::CreateTemporary(const std::string& dir, std::string& path, int& fd) {
  std::random_device seed;
  std::mt19937_64 random(seed() ^ (static_cast<uint64_t>(getpid()) << 32) ^ ++tempCounter_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".fenro-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    const std::string candidate = JoinHostPath(dir, name);
    // 0666 less the umask: the mode a new file gets; a replaced file's mode is set on close.
    const int opened =
        openat(rootFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened >= 0) {
      path = candidate;
      fd = opened;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int PosixHostFolder::Write(int fd, const uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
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
  return fsync(fd) == 0 ? 0 : errno;
}

int PosixHostFolder::Close(int fd) {
  // On Linux the descriptor is released even when close reports EINTR.
  if (close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int PosixHostFolder::SetMode(const std::string& path, uint32_t mode) {
  return fchmodat(rootFd_, AtPath(path), static_cast<mode_t>(mode), 0) == 0 ? 0 : errno;
}

int PosixHostFolder::Rename(const std::string& from, const std::string& to) {
  return renameat(rootFd_, AtPath(from), rootFd_, AtPath(to)) == 0 ? 0 : errno;
}

int PosixHostFolder::Unlink(const std::string& path) {
  return unlinkat(rootFd_, AtPath(path), 0) == 0 ? 0 : errno;
}

int PosixHostFolder::SyncDirectory(const std::string& dir) {
  const int fd = openat(rootFd_, AtPath(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  // Some file systems cannot sync a folder; the rename is then as lasting as they make it.
  if (error == EINVAL || error == ENOTSUP) error = 0;
  return error;
}

int PosixHostFolder::ResolveLink(const std::string& path, std::string& target) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    char link[4096];
    const ssize_t n = readlinkat(rootFd_, AtPath(current), link, sizeof link - 1);
    if (n < 0) {
      if (errno == EINVAL || errno == ENOENT) {  // not a link, or a name still to be created
        target = current;
        return 0;
      }
      return errno;
    }
    const std::string next(link, static_cast<std::size_t>(n));
    current = next.front() == '/' ? next : JoinHostPath(HostParent(current), next);
  }
  return ELOOP;
}

int64_t PosixHostFolder::NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace pc
