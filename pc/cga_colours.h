// The CGA's 16 colours as its monitor shows them, 0xRRGGBB (brown is #AA5500, not the dark
// yellow of the colour numbers): the terminal's pictures and the page's canvas both draw in them,
// the page's script given them at build time.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::array<uint32_t, 16> kCgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace pc
