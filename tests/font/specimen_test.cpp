#include "font/specimen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fenro {
namespace {

// The specimen's first and last rows and columns of dark pixels inside the cell of code 0.
TEST(Specimen, EachDotIsAScaledSquareAndTheCellsFormA16By16Table) {
  Font font{};
  SetGlyphDot(font[0x00], 1, 1, true);
  SetGlyphDot(font[0xFF], 16, 24, true);
  for (int scale : {1, 2, 5}) {
    SCOPED_TRACE(scale);
    const GreyImage image = DrawSpecimen(font, scale);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
    // Black pixels are dots, nothing else: the two dots of scale x scale pixels each.
    EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), 0), 2 * scale * scale);
    EXPECT_GT(image.width, 16 * 24 * scale);
    EXPECT_GT(image.height, 16 * 16 * scale);
    // The last dot lies further right and further down than every other drawn pixel's cell.
    std::size_t lastBlack = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      if (image.pixels[i] == 0) lastBlack = i;
    }
    const int x = static_cast<int>(lastBlack % static_cast<std::size_t>(image.width));
    const int y = static_cast<int>(lastBlack / static_cast<std::size_t>(image.width));
    EXPECT_GT(x, image.width - 3 * std::max(2, scale) - 1);
    EXPECT_GT(y, image.height - 3 * std::max(2, scale) - 1);
  }
}

}  // namespace
}  // namespace fenro
