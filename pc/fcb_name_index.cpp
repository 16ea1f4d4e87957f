/*
 * Open addressing with linear probing: the low bits of a name's hash pick the starting slot, and
 * the walk wraps round until it meets the name or a free slot. Reset has to come before Insert,
 * which takes its mask from the table's size. Names are never removed singly, so a free slot
 * proves a name absent.
 */
#include "pc/fcb_name_index.h"

#include <bit>
#include <cstring>

namespace pc {
namespace {

constexpr unsigned kTagShift = 26;
constexpr uint32_t kPositionMask = (uint32_t{1} << kTagShift) - 1;

uint64_t HashOf(const FcbName& name) {
  uint64_t low = 0;
  uint64_t high = 0;
  std::memcpy(&low, name.data(), 8);
  std::memcpy(&high, name.data() + 8, 3);
  uint64_t h = low ^ std::rotl(high * 0x9E3779B97F4A7C15ull, 29);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

uint32_t TagOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 58) << kTagShift;
}

}  // namespace

bool FcbNameIndex::Reset(std::size_t count) {
  if (count > kMaxNames) return false;
  // Rounded up to a power of two for the masks, with a free slot left to end each probe: 10 names
  // ask for 17 and get 32.
  slots_.assign(std::bit_ceil(count + count / 2 + 2), 0);
  return true;
}

bool FcbNameIndex::Insert(const FcbName& name, uint32_t at, const FcbAt& fcbAt) {
  const std::size_t mask = slots_.size() - 1;
  const uint64_t hash = HashOf(name);
  const uint32_t tag = TagOf(hash);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0) {
      // Stored plus one, since position 0 under tag 0 would otherwise read as a free slot.
      slots_[slot] = tag | (at + 1);
      return true;
    }
    if ((held & ~kPositionMask) == tag && fcbAt((held & kPositionMask) - 1) == name) return false;
  }
}

void FcbNameIndex::Prefetch(const FcbName& name) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[HashOf(name) & (slots_.size() - 1)]);
}

uint32_t FcbNameIndex::Find(const FcbName& name, const FcbAt& fcbAt) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  const uint64_t hash = HashOf(name);
  const uint32_t tag = TagOf(hash);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0) return kNone;
    if ((held & ~kPositionMask) == tag && fcbAt((held & kPositionMask) - 1) == name) {
      return (held & kPositionMask) - 1;
    }
  }
}

}  // namespace pc
