#include "pc/byte_order.h"

#include <algorithm>
#include <cstddef>

namespace pc {
namespace {

struct Key {
  uint64_t chunk;  // 8 bytes of the name from the depth sorted at, big-endian, zero-padded
  uint32_t rest;   // how many bytes of the name are left from there, at most 9
  uint32_t name;   // its position
  bool operator<(const Key& other) const {
    return chunk != other.chunk ? chunk < other.chunk : rest < other.rest;
  }
};

Key KeyAt(std::string_view name, uint32_t position, std::size_t depth) {
  const std::size_t rest = name.size() - depth;
  uint64_t chunk = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    chunk = chunk << 8 | (i < rest ? static_cast<unsigned char>(name[depth + i]) : 0u);
  }
  return {chunk, static_cast<uint32_t>(std::min<std::size_t>(rest, 9)), position};
}

}  // namespace

std::vector<uint32_t> ByteOrder(std::span<const std::string_view> names) {
  std::vector<Key> keys(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    keys[i] = KeyAt(names[i], static_cast<uint32_t>(i), 0);
  }
  // Ranges of keys that agree on everything before their depth, still to be sorted there. Within
  // a sorted range, a run of equal keys with more than 8 bytes left goes on 8 bytes deeper; a run
  // with 8 or fewer left is of equal names, which a folder does not hold twice.
  struct Range {
    std::size_t begin;
    std::size_t end;
    std::size_t depth;
  };
  std::vector<Range> pending = {{0, keys.size(), 0}};
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(range.begin);
    std::sort(first, keys.begin() + static_cast<std::ptrdiff_t>(range.end));
    for (std::size_t run = range.begin; run < range.end;) {
      std::size_t next = run + 1;
      while (next < range.end && keys[next].chunk == keys[run].chunk &&
             keys[next].rest == keys[run].rest) {
        ++next;
      }
      if (next - run > 1 && keys[run].rest > 8) {
        const std::size_t depth = range.depth + 8;
        for (std::size_t i = run; i < next; ++i) {
          keys[i] = KeyAt(names[keys[i].name], keys[i].name, depth);
        }
        pending.push_back({run, next, depth});
      }
      run = next;
    }
  }
  std::vector<uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].name;
  return order;
}

}  // namespace pc
