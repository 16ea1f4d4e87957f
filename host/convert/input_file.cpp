/*
 * Reads a file's first bytes through the folder object that holds it, sizing the first read from
 * the file's stat so that a file of unchanged size arrives in one go.
 */
#include "host/convert/input_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "font/quote_input.h"
#include "host/convert/folder_of.h"

namespace host {

bool ReadFileStart(const std::string& path, std::size_t largest, std::vector<uint8_t>& bytes,
                   uint64_t& fileSize, std::string& error) {
  // reason may be error itself: the new text is built in full before it is assigned.
  auto fail = [&](const std::string& reason) {
    error = "cannot read " + fenro::QuoteInput(path) + ": " + reason;
    return false;
  };
  std::string name;
  std::unique_ptr<pc::PosixHostFolder> folder = FolderOf(path, name, error);
  if (!folder) return fail(error);
  int fd = -1;
  if (int code = folder->OpenRead(name, fd)) return fail(std::strerror(code));
  pc::HostStat stat;
  folder->Stat(name, stat);
  bytes.clear();
  // The size known beforehand, and a little more to see the end even if the file grew; never
  // more than asked for.
  std::size_t chunk = std::min(static_cast<std::size_t>(stat.size) + 1, largest);
  while (bytes.size() < largest) {
    chunk = std::min(chunk, largest - bytes.size());
    const std::size_t start = bytes.size();
    bytes.resize(start + chunk);
    std::size_t got = 0;
    const int code = folder->Read(fd, bytes.data() + start, chunk, got);
    bytes.resize(start + got);
    if (code) {
      folder->Close(fd);
      return fail(std::strerror(code));
    }
    // A short read is taken as the end: a 100-byte file is asked for 101 bytes, gives 100 and
    // needs no second read.
    if (got < chunk) break;
    chunk = 65536;
  }
  folder->Close(fd);
  // A file that grew meanwhile counts with at least the bytes read.
  fileSize = std::max<uint64_t>(stat.size, bytes.size());
  return true;
}

}  // namespace host
