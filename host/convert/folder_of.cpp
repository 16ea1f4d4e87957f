#include "host/convert/folder_of.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {

namespace {

// A bare name in the current folder that is no link: the folder is the current one as it is, so
// the walk of every folder up to the root (a getcwd and a readlink each) is not needed. Scripts
// convert such names most of all, one process a font.
bool IsPlainNameHere(const std::string& path) {
  if (path.empty() || path == "." || path == ".." || path.find('/') != std::string::npos) {
    return false;
  }
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) return !S_ISLNK(status.st_mode);
  return errno == ENOENT;
}

}  // namespace

std::unique_ptr<pc::PosixHostFolder> FolderOf(const std::string& path, std::string& name,
                                              std::string& reason) {
  if (IsPlainNameHere(path)) {
    name = path;
    return pc::PosixHostFolder::Open(".", reason);
  }
  std::error_code error;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  if (error) {
    reason = std::strerror(error.value());
    return nullptr;
  }
  name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  // A name not yet there, given without a folder, is one in the current folder.
  const std::string folder = target.parent_path().string();
  return pc::PosixHostFolder::Open(folder.empty() ? "." : folder, reason);
}

}  // namespace host
