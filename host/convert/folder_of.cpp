#include "host/convert/folder_of.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {

std::unique_ptr<pc::PosixHostFolder> FolderOf(const std::string& path, std::string& name,
                                              std::string& reason) {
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
