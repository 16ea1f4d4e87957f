// Stats through the folders a stat last found, kept open, so a listing's stats of its entries
// need no resolution each.
#include "pc/posix_folder/posix_host_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/posix_folder/host_files.h"

namespace pc {
namespace {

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

}  // namespace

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

}  // namespace pc
