/*
 * The folder is opened first and then moved into the drive, so no drive exists without an open
 * folder.
 */
#include "pc/open_host_drive.h"

#include "pc/host_dos_drive.h"
#include "pc/posix_host_folder.h"

namespace pc {

std::unique_ptr<HostDosDrive> OpenHostDrive(const std::string& rootDir, std::string& error) {
  std::unique_ptr<PosixHostFolder> folder = PosixHostFolder::Open(rootDir, error);
  if (!folder) return nullptr;
  return std::make_unique<HostDosDrive>(std::move(folder));
}

}  // namespace pc
