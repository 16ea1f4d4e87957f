#include "host/convert/input_file.h"

#include <cstring>
#include <memory>

#include "host/convert/folder_of.h"

namespace host {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  auto fail = [&](int code) {
    error = "cannot read " + path + ": " + std::strerror(code);
    return false;
  };
  std::string name;
  std::unique_ptr<pc::PosixHostFolder> folder = FolderOf(path, name, error);
  if (!folder) {
    error = "cannot read " + path + ": " + error;
    return false;
  }
  int fd = -1;
  if (int code = folder->OpenRead(name, fd)) return fail(code);
  pc::HostStat stat;
  folder->Stat(name, stat);
  bytes.clear();
  // The size known beforehand, and a little more to see the end even if the file grew.
  std::size_t chunk = static_cast<std::size_t>(stat.size) + 1;
  for (;;) {
    const std::size_t start = bytes.size();
    bytes.resize(start + chunk);
    std::size_t got = 0;
    const int code = folder->Read(fd, bytes.data() + start, chunk, got);
    bytes.resize(start + got);
    if (code) {
      folder->Close(fd);
      return fail(code);
    }
    if (got < chunk) break;
    chunk = 65536;
  }
  folder->Close(fd);
  return true;
}

}  // namespace host
