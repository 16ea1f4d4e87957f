// The host file operations drive C: stands on. Paths are relative to the folder's root, with "/"
// between components ("" is the root itself), or absolute where a symbolic link leads there.
// Every operation returns 0 or an errno value; none of them throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class HostEntryType : uint8_t { Regular, Directory, Other };

struct HostEntry {
  std::string name;
  HostEntryType type = HostEntryType::Other;  // after following a symbolic link
};

struct HostStat {
  HostEntryType type = HostEntryType::Other;
  bool ownerWritable = false;
  uint32_t mode = 0;  // permission bits (07777)
  uint64_t size = 0;
  int64_t mtimeNs = 0;  // since the epoch
  // Changes whenever a folder's entries change (with mtimeNs): inode, ctime, link count.
  uint64_t changeStamp = 0;
};

class HostFolder {
 public:
  virtual ~HostFolder() = default;

  // The entries of a folder, in whatever order the host gives them, without "." and "..".
  virtual int ListDirectory(const std::string& dir, std::vector<HostEntry>& entries) = 0;
  // The same entries, each handed to visit as it is read: the name lasts only for the call, so a
  // caller can keep the names its own way instead of as a string each. Through ListDirectory
  // unless a folder reads its entries more cheaply itself.
  using EntryVisitor = std::function<void(std::string_view name, HostEntryType type)>;
  virtual int VisitDirectory(const std::string& dir, const EntryVisitor& visit) {
    std::vector<HostEntry> entries;
    if (int error = ListDirectory(dir, entries)) return error;
    for (const HostEntry& entry : entries) visit(entry.name, entry.type);
    return 0;
  }
  // Follows symbolic links.
  virtual int Stat(const std::string& path, HostStat& stat) = 0;
  // Opens a regular file for reading. Anything else (a FIFO, a device, a directory) fails with
  // an error instead of blocking or touching the device.
  virtual int OpenRead(const std::string& path, int& fd) = 0;
  // Reads until size bytes or the end of the file; got tells how many.
  virtual int Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) = 0;
  // Creates a new, empty file with a hidden (dot) name in dir, open for writing; path receives its
  // path.
  virtual int CreateTemporary(const std::string& dir, std::string& path, int& fd) = 0;
  // Writes all size bytes or fails.
  virtual int Write(int fd, const uint8_t* data, std::size_t size) = 0;
  // Flushes the file's data to the disk (fsync).
  virtual int Flush(int fd) = 0;
  // Releases fd even when it reports an error.
  virtual int Close(int fd) = 0;
  virtual int SetMode(const std::string& path, uint32_t mode) = 0;
  // Replaces to atomically.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // Flushes a folder's entries to the disk, so a rename in it lasts.
  virtual int SyncDirectory(const std::string& dir) = 0;
  // The path a chain of symbolic links at path ends at (path itself when it is no link). The
  // target need not exist.
  virtual int ResolveLink(const std::string& path, std::string& target) = 0;
  // The host clock, on the scale of HostStat::mtimeNs.
  virtual int64_t NowNs() = 0;
};

// Joins a folder path and a name: "" and "a" give "a", "d" and "a" give "d/a".
inline std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

// The folder part of a path: "d/a" gives "d", "a" gives "", "/x" gives "/".
inline std::string HostParent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace pc
