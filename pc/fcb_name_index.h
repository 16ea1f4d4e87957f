// A hash set over the DOS names of one folder's entries: the names live in an array owned by the
// caller, the index holds positions in it. Finding a name costs one hash and a probe or two, and
// the index costs 4 bytes a slot, with at least two slots a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/dos_names.h"

namespace pc {

class FcbNameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Empties the index and sizes it for up to count names.
  void Reset(std::size_t count);
  // Adds position at, whose name is names[at], unless that name is in the index already.
  // Returns whether it was added. No more names than Reset was given may be added.
  bool Insert(std::span<const FcbName> names, uint32_t at);
  // The position holding name, or kNone.
  uint32_t Find(std::span<const FcbName> names, const FcbName& name) const;

 private:
  std::vector<uint32_t> slots_;  // position + 1; 0 for a free slot
};

}  // namespace pc
