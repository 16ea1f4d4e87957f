#include "pc/fcb_name_index.h"

#include <bit>
#include <cstring>

namespace pc {
namespace {

std::size_t HashOf(const FcbName& name) {
  uint64_t low = 0;
  uint64_t high = 0;
  std::memcpy(&low, name.data(), 8);
  std::memcpy(&high, name.data() + 8, 3);
  uint64_t h = low ^ std::rotl(high * 0x9E3779B97F4A7C15ull, 29);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

// Two overlapping 8-byte loads instead of a call to memcmp.
bool Same(const FcbName& a, const FcbName& b) {
  uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a.data(), 8);
  std::memcpy(&a1, a.data() + 3, 8);
  std::memcpy(&b0, b.data(), 8);
  std::memcpy(&b1, b.data() + 3, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace

void FcbNameIndex::Reset(std::size_t count) {
  slots_.assign(std::bit_ceil(count * 2 + 2), 0);
}

bool FcbNameIndex::Insert(std::span<const FcbName> names, uint32_t at) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(names[at]) & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0) {
      slots_[slot] = at + 1;
      return true;
    }
    if (Same(names[held - 1], names[at])) return false;
  }
}

uint32_t FcbNameIndex::Find(std::span<const FcbName> names, const FcbName& name) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(name) & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0) return kNone;
    if (Same(names[held - 1], name)) return held - 1;
  }
}

}  // namespace pc
