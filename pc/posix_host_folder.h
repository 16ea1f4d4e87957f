// HostFolder on a real host directory, through the POSIX *at calls on a descriptor of the root,
// so relative paths stay relative to it even if the process changes its working directory.
#pragma once

#include <memory>
#include <string>

#include "pc/host_folder.h"

namespace pc {

class PosixHostFolder : public HostFolder {
 public:
  // Opens rootDir; on failure returns null and sets error.
  static std::unique_ptr<PosixHostFolder> Open(const std::string& rootDir, std::string& error);
  ~PosixHostFolder() override;
  PosixHostFolder(const PosixHostFolder&) = delete;
  PosixHostFolder& operator=(const PosixHostFolder&) = delete;

  int ListDirectory(const std::string& dir, std::vector<HostEntry>& entries) override;
  int VisitDirectory(const std::string& dir, const EntryVisitor& visit) override;
  int Stat(const std::string& path, HostStat& stat) override;
  int OpenRead(const std::string& path, int& fd) override;
  int Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) override;
  int CreateTemporary(const std::string& dir, std::string& path, int& fd) override;
  int Write(int fd, const uint8_t* data, std::size_t size) override;
  int Flush(int fd) override;
  int Close(int fd) override;
  int SetMode(const std::string& path, uint32_t mode) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int SyncDirectory(const std::string& dir) override;
  int ResolveLink(const std::string& path, std::string& target) override;
  int64_t NowNs() override;

 private:
  explicit PosixHostFolder(int rootFd) : rootFd_(rootFd) {}
  int rootFd_;
  uint64_t tempCounter_ = 0;
};

}  // namespace pc
