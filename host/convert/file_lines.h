// A text font file read a line at a time as it streams in, so a conversion of a large BDF or .hex
// holds a chunk of it and the line at hand, never the whole file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/convert/source_lines.h"
#include "pc/posix_folder/posix_host_folder.h"

namespace host {

class FileLines : public SourceLines {
 public:
  // The file at path, opened as ReadFileStart opens it; null with error set ("cannot read PATH:
  // ...") when it is no readable regular file. A file that holds more than largest bytes, as
  // it was opened (then null with error set to tooLarge) or as it grows, is refused with
  // tooLarge when the reading reaches it.
  static std::unique_ptr<FileLines> Open(const std::string& path, std::size_t largest,
                                         std::string tooLarge, std::string& error);
  ~FileLines() override;

  std::string_view Start() override;
  // Throws Failed: a read that failed ("cannot read PATH: ..."), or the file past its cap.
  bool Next(std::string_view& line) override;

 private:
  FileLines(std::unique_ptr<pc::PosixHostFolder> folder, int fd, std::string path,
            std::size_t largest, std::string tooLarge, uint64_t size);
  // More of the file after the unread part, which moves to the front; false at its end.
  bool Fill();

  std::unique_ptr<pc::PosixHostFolder> folder_;
  int fd_;
  std::string path_;
  std::size_t largest_;
  std::string tooLarge_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the unread part of the buffer: [begin_, end_)
  std::size_t end_ = 0;
  std::size_t read_ = 0;  // bytes read from the file so far
  bool ended_ = false;
};

}  // namespace host
