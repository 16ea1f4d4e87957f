// A hash set over the DOS names of one folder's entries, holding positions only: the caller
// works out the name at a position when asked (fcbAt), so the names need not be kept whole.
// Each slot keeps 6 bits of its name's hash beside the position, so a probe works out another
// name only once in 64 times unless the names agree. 4 bytes a slot, at least 1.5 slots a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/dos_names.h"

namespace pc {

class FcbNameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr std::size_t kMaxNames = (std::size_t{1} << 26) - 2;
  using FcbAt = std::function<FcbName(uint32_t at)>;

  // Empties the index and sizes it for up to count names; false when count passes kMaxNames.
  bool Reset(std::size_t count);
  // Adds position at, whose name is name, unless that name is in the index already. Returns
  // whether it was added. No more names than Reset was given may be added.
  bool Insert(const FcbName& name, uint32_t at, const FcbAt& fcbAt);
  // Fetches the slot a search for name starts at into the cache, for an Insert or Find soon.
  void Prefetch(const FcbName& name) const;
  // The position holding name, or kNone.
  uint32_t Find(const FcbName& name, const FcbAt& fcbAt) const;

 private:
  std::vector<uint32_t> slots_;  // tag << 26 | (position + 1); 0 for a free slot
};

}  // namespace pc
