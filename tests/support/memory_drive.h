// Drive C: of a test machine on an in-memory folder, so a test can build the files a program
// sees, inject failures into the file services and look at what was written.
#pragma once

#include <memory>

#include "pc/host_dos_drive.h"
#include "support/memory_host_folder.h"
#include "support/test_machine.h"

namespace fenro::testing {

// Gives tm a drive C: on a fresh in-memory folder and returns that folder.
inline pc::MemoryHostFolder& AttachMemoryDrive(TestMachine& tm) {
  auto folder = std::make_unique<pc::MemoryHostFolder>();
  pc::MemoryHostFolder& held = *folder;
  tm.machine().SetDrive(std::make_unique<pc::HostDosDrive>(std::move(folder)));
  return held;
}

}  // namespace fenro::testing
