#include "host/web/web_host_folder.h"

#include <dirent.h>
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Puts the hidden file from under the name path in the browser's storage, through the page's
// script, which writes one change at a time; the result is 0 or an errno value (EIO for every
// write the storage refused).
EM_ASYNC_JS(int, fenro_page_keep, (const char* from, const char* path),
            { return await Module.fenroPage.keep(UTF8ToString(from), UTF8ToString(path)); });
// Tells the page that a file it kept is in place, to list it.
EM_JS(void, fenro_page_published, (), { Module.fenroPage.listFiles(); });

namespace host {
namespace {

pc::HostEntryType TypeOf(mode_t mode) {
  return S_ISREG(mode)   ? pc::HostEntryType::Regular
         : S_ISDIR(mode) ? pc::HostEntryType::Directory
                         : pc::HostEntryType::Other;
}

}  // namespace

// Saves still open here were never published, so their hidden files go with them.
WebHostFolder::~WebHostFolder() {
  for (const auto& [fd, path] : temporaries_) {
    ::close(fd);
    ::unlink(path.c_str());
  }
}

int WebHostFolder::VisitDirectory(const std::string& dir, const EntryVisitor& visit) {
  const std::string full = Full(dir);
  DIR* stream = ::opendir(full.c_str());
  if (stream == nullptr) return errno;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const pc::HostEntryType type = ::stat((full + "/" + name).c_str(), &st) == 0
                                       ? TypeOf(st.st_mode)
                                       : pc::HostEntryType::Other;
    visit(name, type);
  }
  ::closedir(stream);
  return 0;
}

int WebHostFolder::Stat(const std::string& path, pc::HostStat& stat) {
  struct stat st {};
  if (::stat(Full(path).c_str(), &st) != 0) return errno;
  stat.type = TypeOf(st.st_mode);
  stat.ownerWritable = (st.st_mode & S_IWUSR) != 0;
  stat.mode = st.st_mode & 07777;
  stat.size = static_cast<uint64_t>(st.st_size);
  stat.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stat.changeStamp = pc::ChangeStamp(
      st.st_ino, static_cast<uint64_t>(st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec),
      st.st_nlink, static_cast<uint64_t>(st.st_size));
  stat.owner = st.st_uid;
  stat.group = st.st_gid;
  stat.linkCount = st.st_nlink;
  return 0;
}

int WebHostFolder::OpenRead(const std::string& path, int& fd) {
  struct stat st {};
  const std::string full = Full(path);
  if (::stat(full.c_str(), &st) != 0) return errno;
  // Checked before opening, so that a directory or a device is turned away with an error and never
  // yields a descriptor.
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  fd = ::open(full.c_str(), O_RDONLY);
  return fd < 0 ? errno : 0;
}

// Repeats because one read may return less than asked. The end of the file is no error: 512 bytes
// asked of a 300-byte file give 0 with got at 300, so callers must look at got.
int WebHostFolder::Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int WebHostFolder::CreateTemporary(const std::string& dir, uint32_t mode, int& fd) {
  for (;;) {
    const std::string path =
        Full(pc::JoinHostPath(dir, kTemporaryPrefix + std::to_string(++counter_)));
    // O_EXCL makes an existing name fail instead of being overwritten. The counter starts afresh
    // with each object, so a file left from an earlier run can hold the name; EEXIST then moves on
    // to the next number.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(mode));
    if (fd >= 0) {
      temporaries_[fd] = path;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}

int WebHostFolder::Write(int fd, const uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// This reaches only the page's file system; the browser's storage is written by SyncDirectory.
int WebHostFolder::Flush(int fd) {
  return ::fsync(fd) == 0 ? 0 : errno;
}

int WebHostFolder::Close(int fd) {
  // The result is taken before the unlink, which could change errno.
  const int error = ::close(fd) == 0 ? 0 : errno;
  if (auto it = temporaries_.find(fd); it != temporaries_.end()) {
    ::unlink(it->second.c_str());  // never published
    // The entry must go, since the system may give the same descriptor number to the next file
    // opened.
    temporaries_.erase(it);
  }
  return error;
}

int WebHostFolder::SetOwner(int fd, uint32_t owner, uint32_t group) {
  (void)fd;
  (void)owner;
  (void)group;
  return 0;  // one user owns every file of the page
}

int WebHostFolder::SetMode(int fd, uint32_t mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int WebHostFolder::Publish(int fd, const std::string& path) {
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end()) return EINVAL;  // no second names: the page has no hard links
  // The storage gets the file before the drive shows it, so C: never holds what was refused;
  // a name the rename cannot take never reaches the storage.
  const std::string target = Full(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  if (const int error = fenro_page_keep(it->second.c_str(), target.c_str())) return error;
  if (::rename(it->second.c_str(), target.c_str()) != 0) return errno;
  fenro_page_published();
  temporaries_.erase(it);
  return 0;
}

int WebHostFolder::SyncDirectory(const std::string& dir) {
  (void)dir;
  return 0;  // each file reached the storage as it was published
}

int WebHostFolder::ResolveLink(const std::string& path, std::string& target) {
  target = path;
  return 0;
}

// The browser's storage has no ACLs, extended attributes or hard links: a file has one name, and
// nothing beyond its mode to keep.
int WebHostFolder::CopyAclAndXattrs(int fd, const std::string& oldPath) {
  (void)fd;
  (void)oldPath;
  return 0;
}

int64_t WebHostFolder::NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds since the Unix epoch, the same scale as mtimeNs in Stat, so the two can be
  // compared.
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace host
