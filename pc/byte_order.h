// Sorting a folder's names in ascending byte order (the order std::string_view compares in)
// without comparing them byte by byte: names are compared 8 bytes at a time as numbers, and only
// the names that agree on those 8 bytes are looked at further. Folders of names with a long common
// start ("long font name 000123.kdf") sort about as fast as folders of short ones.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pc {

// The positions of names in ascending byte order.
std::vector<uint32_t> ByteOrder(std::span<const std::string_view> names);

}  // namespace pc
