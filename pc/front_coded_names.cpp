/*
 * Front-codes names as they are appended and decodes them through a Reader. Append measures each
 * name against last_, except at a block's start, where the name goes in whole and its offset into
 * blocks_. A Reader can begin only at such a start and rebuilds names forwards from there.
 */
#include "pc/front_coded_names.h"

#include <algorithm>
#include <cstring>

namespace pc {

bool FrontCodedNames::Append(std::string_view name) {
  const bool whole = size_ % kBlock == 0;
  std::size_t shared = 0;
  if (!whole) {
    // 8 bytes at a time while they agree, then byte by byte.
    const std::size_t most = std::min(last_.size(), name.size());
    while (shared + 8 <= most) {
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, last_.data() + shared, 8);
      std::memcpy(&b, name.data() + shared, 8);
      if (a != b) break;
      shared += 8;
    }
    while (shared < most && last_[shared] == name[shared]) ++shared;
  }
  const std::size_t rest = name.size() - shared;
  // Checked before anything changes; the 2 covers both length bytes, and block offsets stay within
  // 32 bits.
  if (bytes_.size() + rest + 2 > UINT32_MAX) return false;
  if (whole) {
    blocks_.push_back(static_cast<uint32_t>(bytes_.size()));
  } else {
    // After abc1, the name abc2 is stored as 3, 1 and its last character; kMaxName keeps each
    // length within one byte.
    bytes_.push_back(static_cast<char>(shared));
  }
  bytes_.push_back(static_cast<char>(rest));
  bytes_.append(name.substr(shared));
  last_.assign(name);
  ++size_;
  return true;
}

void FrontCodedNames::Reserve(std::size_t bytes, std::size_t names) {
  bytes_.reserve(bytes);
  blocks_.reserve(names / kBlock + 1);
}

void FrontCodedNames::Clear() {
  bytes_ = {};
  blocks_ = {};
  size_ = 0;
  last_ = {};
}

void FrontCodedNames::ShrinkToFit() {
  bytes_.shrink_to_fit();
  blocks_.shrink_to_fit();
}

std::string_view FrontCodedNames::Reader::Name(std::size_t i) {
  if (i == at_) return current_;
  const std::string& bytes = names_->bytes_;
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  // Going from name 5 to 20 restarts at 16 and decodes four more; from 17 to 20 it just carries
  // on.
  if (at_ == SIZE_MAX || i < at_ || i / kBlock != at_ / kBlock) {
    // Start over at the whole name that opens i's block.
    std::size_t at = names_->blocks_[i / kBlock];
    const std::size_t size = byteAt(at++);
    current_.assign(bytes, at, size);
    at_ = i - i % kBlock;
    next_ = at + size;
  }
  while (at_ < i) {
    const std::size_t shared = byteAt(next_);
    const std::size_t rest = byteAt(next_ + 1);
    // current_ still holds the name before, so cutting it leaves the shared start.
    current_.resize(shared);
    current_.append(bytes, next_ + 2, rest);
    next_ += 2 + rest;
    ++at_;
  }
  return current_;
}

}  // namespace pc
