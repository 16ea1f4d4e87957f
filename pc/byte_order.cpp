#include "pc/byte_order.h"

#include <algorithm>
#include <array>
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

// Sorts keys by chunk, then rest: a least-significant-digit radix sort, a byte a pass, that skips
// the bytes all keys share (in a folder, most of them). Few keys go to std::sort.
void SortKeys(std::span<Key> keys, std::vector<Key>& scratch) {
  const std::size_t count = keys.size();
  if (count < 256) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  // Digit 0 is rest, digits 1..8 the bytes of chunk from the lowest.
  const auto digit = [](const Key& key, int d) {
    return d == 0 ? key.rest : static_cast<uint32_t>(key.chunk >> (8 * (d - 1)) & 0xFF);
  };
  std::array<std::array<uint32_t, 256>, 9> counts{};
  for (const Key& key : keys) {
    for (int d = 0; d < 9; ++d) ++counts[d][digit(key, d)];
  }
  scratch.resize(count);
  Key* from = keys.data();
  Key* to = scratch.data();
  for (int d = 0; d < 9; ++d) {
    if (counts[d][digit(from[0], d)] == count) continue;  // one value: nothing to move
    std::array<uint32_t, 256> next;
    uint32_t start = 0;
    for (std::size_t v = 0; v < 256; ++v) {
      next[v] = start;
      start += counts[d][v];
    }
    for (std::size_t i = 0; i < count; ++i) to[next[digit(from[i], d)]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys.data()) std::copy(from, from + count, keys.data());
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
  std::vector<Key> scratch;
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    SortKeys(std::span(keys).subspan(range.begin, range.end - range.begin), scratch);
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
