// The terminal's other side for the benchmarks: a file the front-end writes into, whose growth
// counts the bytes it sent. The front-end writes straight to its output, so the count is exact as
// soon as a present returns. The file is emptied now and then, so a long run stays small.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

class TerminalFile {
 public:
  TerminalFile() : file_(std::tmpfile()) {
    // Appending: every write lands at the end, also after the file has been emptied.
    if (file_ == nullptr || fcntl(fileno(file_), F_SETFL, O_APPEND) != 0) std::abort();
  }
  ~TerminalFile() { std::fclose(file_); }
  TerminalFile(const TerminalFile&) = delete;
  TerminalFile& operator=(const TerminalFile&) = delete;

  FILE* file() const { return file_; }
  // Every byte written so far.
  uint64_t Bytes() {
    const uint64_t size = Size();
    if (size > kEmptyAbove) {
      if (ftruncate(fileno(file_), 0) != 0) std::abort();
      emptied_ += size;
      return emptied_;
    }
    return emptied_ + size;
  }

 private:
  static constexpr uint64_t kEmptyAbove = 64u << 20;
  uint64_t Size() const {
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0) std::abort();
    return static_cast<uint64_t>(status.st_size);
  }
  FILE* file_;
  uint64_t emptied_ = 0;
};
