// Paths beneath the root: resolved by the kernel (openat2 with RESOLVE_BENEATH) where it can,
// otherwise one component at a time without following links, each link read and checked here.
#include "pc/posix_folder/posix_host_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "pc/posix_folder/host_files.h"

namespace pc {
namespace {

// The *at calls take "." for the root itself.
const char* AtPath(const std::string& path) {
  return path.empty() ? "." : path.c_str();
}

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in one path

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

}  // namespace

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

int PosixHostFolder::ResolveLink(const std::string& path, std::string& target) {
  int dirFd = -1;
  std::string dirPath, name;
  if (int error = Walk(path, true, dirFd, dirPath, name)) return error;
  if (dirFd != rootFd_) close(dirFd);
  target = JoinHostPath(dirPath, name);
  return 0;
}

}  // namespace pc
