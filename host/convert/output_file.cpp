#include "host/convert/output_file.h"

#include <cstring>
#include <memory>

#include "pc/posix_host_folder.h"

namespace host {

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error) {
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto fail = [&](int code) {
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
  };
  std::unique_ptr<pc::PosixHostFolder> folder = pc::PosixHostFolder::Open(dir, error);
  if (!folder) {
    error = "cannot write " + path + " (" + error + ")";
    return false;
  }
  if (name.empty()) return fail(EISDIR);
  std::string target;
  if (int code = folder->ResolveLink(name, target)) return fail(code);
  pc::HostStat old;
  const bool replacing = folder->Stat(target, old) == 0;
  if (replacing && old.type != pc::HostEntryType::Regular) {
    return fail(old.type == pc::HostEntryType::Directory ? EISDIR : EINVAL);
  }
  const std::string targetDir = pc::HostParent(target);
  std::string temporary;
  int fd = -1;
  if (int code = folder->CreateTemporary(targetDir, temporary, fd)) return fail(code);
  int code = folder->Write(fd, bytes.data(), bytes.size());
  if (!code) code = folder->Flush(fd);
  if (int closed = folder->Close(fd); !code) code = closed;
  if (!code && replacing) code = folder->SetMode(temporary, old.mode);
  if (!code) code = folder->Rename(temporary, target);
  if (code) {
    folder->Unlink(temporary);
    return fail(code);
  }
  if (int synced = folder->SyncDirectory(targetDir)) return fail(synced);
  return true;
}

}  // namespace host
