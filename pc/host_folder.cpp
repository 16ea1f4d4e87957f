#include "pc/host_folder.h"

#include <cerrno>

namespace pc {

uint64_t ChangeStamp(uint64_t inode, uint64_t ctimeNs, uint64_t linkCount, uint64_t size) {
  return (inode * 0x9E3779B97F4A7C15ull) ^ ctimeNs ^ (linkCount << 48) ^ size;
}

int ListDirectory(HostFolder& folder, const std::string& dir, std::vector<HostEntry>& entries) {
  entries.clear();
  return folder.VisitDirectory(dir, [&](std::string_view name, HostEntryType type) {
    entries.push_back({std::string(name), type});
  });
}

int KeepOwnership(HostFolder& folder, int fd, const HostStat& old, const std::string& oldPath) {
  // Owner and group first: changing them clears the set-id bits that the mode then restores.
  int error = folder.SetOwner(fd, old.owner, old.group);
  if (error == EPERM) {
    // Only the superuser gives a file away; anyone may give it one of their own groups.
    error = folder.SetOwner(fd, HostFolder::kKeepId, old.group);
    if (error == EPERM) error = 0;
  }
  if (error != 0) return error;
  // The ACL sets the group bits to its mask; the mode, set last, is the old file's, which already
  // showed that mask.
  if (int copied = folder.CopyAclAndXattrs(fd, oldPath)) return copied;
  return folder.SetMode(fd, old.mode);
}

}  // namespace pc
