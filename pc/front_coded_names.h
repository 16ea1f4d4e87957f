// A folder's host names in ascending byte order, each kept as the length of the start it shares
// with the name before it and the rest: sorted names ("long font name 000123.kdf", "...124.kdf")
// share all but a few bytes, so a million of them take a few megabytes. Every 16th name is kept
// whole, so any name is found by decoding at most 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class FrontCodedNames {
 public:
  // The longest name kept: NAME_MAX of POSIX file systems.
  static constexpr std::size_t kMaxName = 255;

  // Adds name after the others; it must not sort before the last one, nor be longer than
  // kMaxName. False, and nothing added, when the names would pass 4 GiB.
  bool Append(std::string_view name);
  std::size_t Size() const { return size_; }
  std::size_t ByteSize() const { return bytes_.size(); }
  // Room for this many bytes and names, so appending them never moves what is held.
  void Reserve(std::size_t bytes, std::size_t names);
  void Clear();
  void ShrinkToFit();

  // Reads the names, cheaply in ascending order and from anywhere at the cost of a few steps.
  // A name read lasts until the reader's next call.
  class Reader {
   public:
    explicit Reader(const FrontCodedNames* names = nullptr) : names_(names) {}
    std::string_view Name(std::size_t i);

   private:
    const FrontCodedNames* names_;
    std::size_t at_ = SIZE_MAX;  // the name current_ holds
    std::size_t next_ = 0;       // where the name after it starts in bytes_
    std::string current_;
  };

 private:
  static constexpr std::size_t kBlock = 16;
  std::string bytes_;  // per name: whole (length, bytes) or shared length, rest length, rest
  std::vector<uint32_t> blocks_;  // where each 16th name starts
  std::size_t size_ = 0;
  std::string last_;
};

}  // namespace pc
