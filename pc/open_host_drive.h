// Drive C: on a real host folder, through the POSIX folder.
#pragma once

#include <memory>
#include <string>

#include "pc/host_dos_drive.h"

namespace pc {

// Drive C: on the host folder rootDir. Null, with error set, when rootDir is not a readable
// folder.
std::unique_ptr<HostDosDrive> OpenHostDrive(const std::string& rootDir, std::string& error);

}  // namespace pc
