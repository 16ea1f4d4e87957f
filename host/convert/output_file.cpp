/*
 * Replaces a file's contents by way of a pc::ReplacingWrite. The path is split into a folder and a
 * name, the entry already there is checked, and then Begin, Write and Commit run in that order,
 * each only if the step before it returned 0. A failing step's code is read as an errno value and
 * put into error as text; a successful write may still set notice.
 */
#include "host/convert/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/convert/folder_of.h"
#include "pc/replacing_write.h"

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
    // FolderOf's reason is in error, and is read here before the assignment replaces it.
    error = "cannot write " + path + ": " + error;
    return false;
  }
  pc::HostStat old;
  const bool replacing = folder->Stat(name, old) == 0;
  if (replacing && old.type != pc::HostEntryType::Regular) {
    return fail(old.type == pc::HostEntryType::Directory ? EISDIR : EINVAL);
  }
  pc::ReplacingWrite write(*folder);
  int code = write.Begin(name, replacing ? &old : nullptr);
  if (!code) code = write.Write(bytes.data(), bytes.size());
  if (!code) code = write.Commit();
  if (code) return fail(code);
  if (write.LinksSplit()) {
    notice = path + ": written, but other names of the file (hard links) keep the old one";
  }
  return true;
}

}  // namespace host
