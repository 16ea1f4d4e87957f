// The value of each byte as a hex digit in either case, or -1: the table the text formats' rows
// are read through.
#pragma once

#include <array>
#include <cstdint>

namespace fenro {

inline constexpr std::array<int8_t, 256> kHexDigits = [] {
  std::array<int8_t, 256> digits{};
  for (int ch = 0; ch < 256; ++ch) {
    digits[static_cast<std::size_t>(ch)] =
        static_cast<int8_t>(ch >= '0' && ch <= '9'   ? ch - '0'
                            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                     : -1);
  }
  return digits;
}();

}  // namespace fenro
