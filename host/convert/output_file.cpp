#include "host/convert/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/convert/folder_of.h"

namespace host {

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error, std::string& notice) {
  auto fail = [&](int code) {
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
  };
  // A link to nothing is refused, as cp refuses it: the file it would make could be anywhere.
  struct stat link, target;
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      stat(path.c_str(), &target) != 0 && errno == ENOENT) {
    error = "cannot write " + path + ": not writing through dangling symlink";
    return false;
  }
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
  // The other names of a file with several, in the output's folder and below it, get the new file
  // too.
  std::vector<std::string> others;
  bool split = false;
  if (replacing) {
    // Asked even of a file with one name: a killed save may have left its other names split.
    bool complete = true;
    if (int code = folder->OtherNames(name, others, complete)) return fail(code);
    split = !complete;
  }
  // A replacement stays private until it has the old file's owner and mode.
  int fd = -1;
  if (int code = folder->CreateTemporary("", replacing ? 0600 : 0666, fd)) return fail(code);
  int code = folder->Write(fd, bytes.data(), bytes.size());
  if (!code) code = folder->Flush(fd);
  if (!code && replacing) code = pc::KeepOwnership(*folder, fd, old, name);
  if (!code) folder->RecordLinksToReplace(fd, others, old);
  if (!code) code = folder->Publish(fd, name);
  for (const std::string& other : others) {
    if (code) break;
    // A name that no longer holds the old file is no longer one of its names.
    if (const int replaced = folder->Replace(fd, other, old); replaced != 0 && replaced != ESTALE) {
      split = true;
    }
  }
  // A name the search did not find (a link made meanwhile) still holds the old file.
  uint64_t namesLeft = 0;
  if (!code && folder->NamesLeftOfReplaced(fd, namesLeft) == 0 && namesLeft > 0) split = true;
  if (int closed = folder->Close(fd); !code) code = closed;
  if (code) return fail(code);
  for (const std::string& other : others) {
    if (int synced = folder->SyncDirectory(pc::HostParent(other))) return fail(synced);
  }
  if (int synced = folder->SyncDirectory("")) return fail(synced);
  if (split) notice = path + ": written, but other names of the file (hard links) keep the old one";
  return true;
}

}  // namespace host
