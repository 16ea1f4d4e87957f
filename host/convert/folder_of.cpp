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
  return pc::PosixHostFolder::Open(target.parent_path().string(), reason);
}

}  // namespace host
