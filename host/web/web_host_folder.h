// HostFolder on a folder of the page's file system (emscripten's), which the page keeps in the
// browser's storage (IndexedDB). A save is written under a hidden name in memory; publishing it
// puts its bytes in the storage under the file's name in one write, and only then renames it
// into place, so the storage holds the old file or the whole new one, and a write the storage
// refuses is the save's write error. There are no links and no owners here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pc/host_folder.h"

namespace host {

// The folder of the page's file system that is drive C:, which the page's script is given at
// build time.
inline constexpr const char* kWebDriveRoot = "/c";

class WebHostFolder : public pc::HostFolder {
 public:
  // root: an existing folder of the page's file system, such as "/c".
  explicit WebHostFolder(std::string root) : root_(std::move(root)) {}
  ~WebHostFolder() override;

  int VisitDirectory(const std::string& dir, const EntryVisitor& visit) override;
  int Stat(const std::string& path, pc::HostStat& stat) override;
  int OpenRead(const std::string& path, int& fd) override;
  int Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) override;
  int CreateTemporary(const std::string& dir, uint32_t mode, int& fd) override;
  int Write(int fd, const uint8_t* data, std::size_t size) override;
  int Flush(int fd) override;
  int Close(int fd) override;
  int SetOwner(int fd, uint32_t owner, uint32_t group) override;
  int SetMode(int fd, uint32_t mode) override;
  int CopyAclAndXattrs(int fd, const std::string& oldPath) override;
  int Publish(int fd, const std::string& path) override;
  // Nothing to do: each file is in the browser's storage once published.
  int SyncDirectory(const std::string& dir) override;
  int ResolveLink(const std::string& path, std::string& target) override;
  int64_t NowNs() override;

  // The start of a save's hidden name.
  static constexpr const char* kTemporaryPrefix = pc::kSaveTemporaryPrefix;

 private:
  std::string Full(const std::string& path) const {
    return path.empty() ? root_ : root_ + "/" + path;
  }

  std::string root_;
  uint64_t counter_ = 0;
  std::map<int, std::string> temporaries_;  // full path of each unpublished save, by descriptor
};

}  // namespace host
