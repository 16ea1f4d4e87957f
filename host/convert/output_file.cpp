#include "host/convert/output_file.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/convert/folder_of.h"

namespace host {

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error) {
  auto fail = [&](int code) {
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
  };
  std::string name;
  std::unique_ptr<pc::PosixHostFolder> folder = FolderOf(path, name, error);
  if (!folder) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  pc::HostStat old;
  const bool replacing = folder->Stat(name, old) == 0;
  if (replacing && old.type != pc::HostEntryType::Regular) {
    return fail(old.type == pc::HostEntryType::Directory ? EISDIR : EINVAL);
  }
  // A replacement stays private until it has the old file's owner and mode.
  int fd = -1;
  if (int code = folder->CreateTemporary("", replacing ? 0600 : 0666, fd)) return fail(code);
  int code = folder->Write(fd, bytes.data(), bytes.size());
  if (!code) code = folder->Flush(fd);
  if (!code && replacing) code = pc::KeepOwnership(*folder, fd, old);
  if (!code) code = folder->Publish(fd, name);
  if (int closed = folder->Close(fd); !code) code = closed;
  if (code) return fail(code);
  if (int synced = folder->SyncDirectory("")) return fail(synced);
  return true;
}

}  // namespace host
