/*
 * Streams a text file through one growing buffer and hands out its lines as views into that
 * buffer. Open refuses a file already over the cap; after that, Next looks for a newline in the
 * unread part and calls Fill when there is none. Fill moves the unread bytes to the front and may
 * reallocate, so a returned view holds only until the next call to Start or Next.
 */
#include "host/convert/file_lines.h"

#include <algorithm>
#include <cstring>

#include "font/quote_input.h"
#include "host/convert/folder_of.h"

namespace host {
namespace {

constexpr std::size_t kChunk = 16384;

}  // namespace

std::unique_ptr<FileLines> FileLines::Open(const std::string& path, std::size_t largest,
                                           std::string tooLarge, std::string& error) {
  std::string name;
  std::unique_ptr<pc::PosixHostFolder> folder = FolderOf(path, name, error);
  int fd = -1;
  int code = 0;
  if (folder && (code = folder->OpenRead(name, fd)) != 0) error = std::strerror(code);
  if (!folder || code != 0) {
    error = "cannot read " + fenro::QuoteInput(path) + ": " + error;
    return nullptr;
  }
  pc::HostStat stat;
  folder->Stat(name, stat);
  if (stat.size > largest) {
    // No FileLines owns the descriptor yet, so it is closed by hand.
    folder->Close(fd);
    error = std::move(tooLarge);
    return nullptr;
  }
  return std::unique_ptr<FileLines>(
      new FileLines(std::move(folder), fd, path, largest, std::move(tooLarge), stat.size));
}

FileLines::FileLines(std::unique_ptr<pc::PosixHostFolder> folder, int fd, std::string path,
                     std::size_t largest, std::string tooLarge, uint64_t size)
    : folder_(std::move(folder)),
      fd_(fd),
      path_(std::move(path)),
      largest_(largest),
      tooLarge_(std::move(tooLarge)),
      // A small file in one read (and one more to see its end), a large one a chunk at a time.
      buffer_(std::min<std::size_t>(size + 1, kChunk)) {}

FileLines::~FileLines() {
  folder_->Close(fd_);
}

bool FileLines::Fill() {
  if (ended_) return false;
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  // A line longer than the buffer doubles it; the cap on the file bounds it.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::size_t got = 0;
  const int code = folder_->Read(fd_, reinterpret_cast<uint8_t*>(buffer_.data() + end_),
                                 buffer_.size() - end_, got);
  if (code) {
    throw Failed("cannot read " + fenro::QuoteInput(path_) + ": " + std::strerror(code));
  }
  read_ += got;
  // Exactly largest_ bytes pass; one more throws, even when the file grew after Open checked its
  // size.
  if (read_ > largest_) throw Failed(tooLarge_);
  end_ += got;
  if (got == 0) ended_ = true;
  return got > 0;
}

// Peeks without consuming: begin_ stays put, so Next still returns these bytes. A file of one byte
// gives a view of one.
std::string_view FileLines::Start() {
  while (end_ - begin_ < 2 && Fill()) {
  }
  return {buffer_.data() + begin_, std::min<std::size_t>(end_ - begin_, 2)};
}

bool FileLines::Next(std::string_view& line) {
  std::size_t searched = begin_;
  for (;;) {
    const char* data = buffer_.data();
    const void* newline = std::memchr(data + searched, '\n', end_ - searched);
    if (newline != nullptr) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
      line = {data + begin_, at - begin_};
      begin_ = at + 1;
      return true;
    }
    // With begin_ 10 and end_ 16, the six unread bytes move to 0..5 and the search resumes at 6,
    // so none is scanned twice.
    searched = end_ - begin_;  // where the search goes on once the unread part moved
    if (!Fill()) break;
  }
  // Text that ends in '\n' leaves nothing here: "a\n" is one line, with no empty one after it.
  if (begin_ == end_) return false;
  line = {buffer_.data() + begin_, end_ - begin_};  // the last line, without its '\n'
  begin_ = end_;
  return true;
}

}  // namespace host
