// The folder a host path names a file in, for reading or writing that file there.
#pragma once

#include <memory>
#include <string>

#include "pc/posix_folder/posix_host_folder.h"

namespace host {

// The user names a host path, so links on the way are followed as any program follows them: the
// folder is the one the chain of links ends in, and name the file's name in it. Null, with why in
// reason, when the path leads to no such folder.
std::unique_ptr<pc::PosixHostFolder> FolderOf(const std::string& path, std::string& name,
                                              std::string& reason);

}  // namespace host
