/*
 * Checks the sixel encoder by playing its output on a `SixelCanvas` and comparing the painted
 * pixels with the source picture. `EncodeSixel` takes the new picture, the one already on screen
 * and the geometry; an empty old picture asks for a full draw. Patches are therefore played on the
 * same canvas after the full image, as a terminal would receive them. Further tests look at the
 * bytes themselves, at the cells chosen by `ChangedCells`, and at where `SixelPlacement` puts the
 * picture in terminals of several sizes.
 */
#include "host/terminal/sixel_encoder.h"

#include <gtest/gtest.h>

#include "graphics_test_support.h"
#include "host/terminal/graphics_presenter.h"

namespace host {
namespace {

using testing::AddBlock;
using testing::SamplePicture;
using testing::SixelCanvas;

// Checks that the canvas shows `picture` stretched over the geometry's cell area, pixel by
// pixel: register 1 where the nearest dot is lit, register 0 elsewhere.
::testing::AssertionResult ShowsPicture(const SixelCanvas& canvas, const Picture& picture,
                                        const SixelGeometry& g) {
  const int width = g.columns * g.cellWidth;
  // The height is asked for rather than computed as rows times cell height, because a picture near
  // the terminal's bottom is made shorter than its rows.
  const int height = PictureHeight(g);
  const int left = g.originColumn * g.cellWidth;
  const int top = g.originRow * g.cellHeight;
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      // Division rounds down, so the index stays inside the picture: with 640 dots over 800
      // pixels, pixel 799 takes dot 639. An unpainted pixel reads -1 and fails too, so dark dots
      // must really be painted.
      int expected = picture.Dot(tx * picture.width / width, ty * picture.height / height) ? 1 : 0;
      int shown = canvas.Pixel(left + tx, top + ty);
      if (shown != expected) {
        return ::testing::AssertionFailure()
               << "pixel " << tx << "," << ty << " shows " << shown << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct GeometryCase {
  int pictureWidth, pictureHeight;
  SixelGeometry geometry;
};

// The sizes cover stretching and squeezing. With 7 x 15 cells the picture is 560 x 375 pixels, so
// 720 dots share 560 columns and the last band of six rows is only half used.
const GeometryCase kGeometries[] = {
    {640, 200, {0, 0, 80, 25, 8, 8}},    // CGA at one dot per pixel
    {640, 200, {2, 1, 80, 25, 10, 20}},  // stretched, placed off the corner
    {720, 348, {0, 0, 80, 25, 9, 14}},   // Hercules, just over one dot per pixel
    {720, 348, {5, 3, 80, 25, 7, 15}},   // Hercules squeezed across, bands not cell-aligned
};

TEST(SixelEncoderTest, WholePictureDecodesToTheStretchedDots) {
  for (const GeometryCase& c : kGeometries) {
    Picture picture = SamplePicture(c.pictureWidth, c.pictureHeight, CgaColour(14));
    std::string bytes = EncodeSixel(picture, Picture(), c.geometry);
    SixelCanvas canvas(c.geometry.originColumn + 80, c.geometry.originRow + 25,
                       c.geometry.cellWidth, c.geometry.cellHeight);
    std::string error;
    ASSERT_TRUE(canvas.Play(bytes, error)) << error;
    EXPECT_EQ(canvas.images(), 1);
    EXPECT_TRUE(ShowsPicture(canvas, picture, c.geometry)) << c.geometry.cellWidth;
    EXPECT_EQ(canvas.Register(0), (std::vector<int>{0, 0, 0}));
    // Sixel colours are percentages: 0xFF becomes 100 and 0x55, 85 of 255, becomes 33.
    EXPECT_EQ(canvas.Register(1), (std::vector<int>{100, 100, 33}));  // yellow FFFF55
    EXPECT_EQ(canvas.Sizes().front(),
              std::make_pair(80 * c.geometry.cellWidth, 25 * c.geometry.cellHeight));
  }
}

TEST(SixelEncoderTest, OnlyChangedCellsAreSentAndTheResultIsTheNewPicture) {
  for (const GeometryCase& c : kGeometries) {
    Picture before = SamplePicture(c.pictureWidth, c.pictureHeight, CgaColour(2));
    Picture after = before;
    AddBlock(after, 49, 34);
    // The blocks cover dot rows 34 to 49 and 150 to 165, so unchanged cell rows lie between them
    // in each geometry.
    AddBlock(after, 300, 150);  // a second change further down: a second patch

    SixelCanvas canvas(c.geometry.originColumn + 80, c.geometry.originRow + 25,
                       c.geometry.cellWidth, c.geometry.cellHeight);
    std::string error;
    std::string whole = EncodeSixel(before, Picture(), c.geometry);
    ASSERT_TRUE(canvas.Play(whole, error)) << error;
    std::string patch = EncodeSixel(after, before, c.geometry);
    // The canvas still shows the old picture, so cells the patch leaves out must already be right.
    ASSERT_TRUE(canvas.Play(patch, error)) << error;
    // One full image and two patches make three.
    EXPECT_EQ(canvas.images(), 3) << "one image per changed run of cell rows";
    EXPECT_TRUE(ShowsPicture(canvas, after, c.geometry));
    // The patch must take less than a quarter of the bytes of a full draw.
    EXPECT_LT(patch.size() * 4, EncodeSixel(after, Picture(), c.geometry).size());
  }
}

TEST(SixelEncoderTest, ChangedCellsCoverExactlyTheCellsThatShowTheChange) {
  SixelGeometry g{0, 0, 80, 25, 8, 8};
  Picture before(640, 200, CgaColour(1));
  Picture after = before;
  after.SetDot(49, 34, true);
  after.SetDot(72, 49, true);
  // Dot (49, 34) falls in cell 49 / 8 = 6 of row 34 / 8 = 4, and (72, 49) in cell 9 of row 6. Cell
  // row 5 has no change, which keeps the two apart.
  EXPECT_EQ(ChangedCells(before, after, g), (std::vector<CellRect>{{6, 4, 1, 1}, {9, 6, 1, 1}}))
      << "rows far apart: two patches";
  Picture block = before;
  for (int y = 34; y <= 49; ++y) {
    for (int x = 49; x <= 72; ++x) block.SetDot(x, y, true);
  }
  EXPECT_EQ(ChangedCells(before, block, g), (std::vector<CellRect>{{6, 4, 4, 3}}))
      << "the first typed glyph's dots, x 49..72 and y 34..49, lie in cells 6..9 of rows 4..6";

  SixelGeometry hercules{0, 0, 80, 25, 9, 14};
  Picture hBefore(720, 348, kHerculesLit);
  Picture hAfter = hBefore;
  hAfter.SetDot(719, 347, true);
  // The 348 dot rows are spread over 25 * 14 = 350 pixel rows. Dot row 347 shows only at pixel row
  // 349, and 349 / 14 is cell row 24.
  EXPECT_EQ(ChangedCells(hBefore, hAfter, hercules), (std::vector<CellRect>{{79, 24, 1, 1}}));
}

TEST(SixelEncoderTest, NothingChangedWritesNothing) {
  SixelGeometry g{0, 0, 80, 25, 8, 16};
  Picture picture = SamplePicture(640, 200, CgaColour(3));
  EXPECT_EQ(EncodeSixel(picture, picture, g), "");
  EXPECT_EQ(EncodeSixel(Picture(), picture, g), "");
}

TEST(SixelEncoderTest, AnotherColourRedrawsTheWholePicture) {
  SixelGeometry g{0, 0, 80, 25, 8, 16};
  Picture red = SamplePicture(640, 200, CgaColour(4));
  Picture cyan = red;
  cyan.lit = CgaColour(3);
  // Only `lit` differs here, not one dot, yet the bytes must equal those of a full draw.
  EXPECT_EQ(EncodeSixel(cyan, red, g), EncodeSixel(cyan, Picture(), g));
}

TEST(SixelEncoderTest, RunsAreRepeatedAndEmptyPassesLeftOut) {
  SixelGeometry g{0, 0, 80, 25, 8, 8};
  Picture dark(640, 200, CgaColour(7));
  std::string bytes = EncodeSixel(dark, Picture(), g);
  // Every band is one colour-0 run of 640 full sixels.
  std::string band = "#0!640~";
  EXPECT_NE(bytes.find(band), std::string::npos);
  std::size_t definitions = bytes.find("#1;2;");
  ASSERT_NE(definitions, std::string::npos);
  // The search starts just past the definition of register 1, so it would find a later selection
  // of that register.
  EXPECT_EQ(bytes.find("#1", definitions + 1), std::string::npos) << "no lit pass needed";
  // 200 pixel rows need 34 bands. Each may take the run and one separator, and 100 bytes are left
  // for the header, colours and cursor moves.
  EXPECT_LT(bytes.size(), 34u * (band.size() + 1) + 100);
}

// The picture in terminals of the sizes people use, with cells of common fonts: whole, then with
// glyphs added in its top and bottom rows (the patches nearest the terminal's last line). Every
// image must keep a band clear of the last line, whatever size it is, and the terminal must end
// up showing the new picture.
TEST(SixelPlacementTest, NoImageComesNearTheLastLineAndPatchesLoseNoDots) {
  struct Terminal {
    int columns, rows;
  };
  struct Cell {
    int width, height;
  };
  for (Terminal t : {Terminal{80, 25}, Terminal{80, 24}, Terminal{120, 40}, Terminal{81, 26}}) {
    for (Cell c : {Cell{6, 13}, Cell{8, 17}, Cell{10, 20}, Cell{9, 14}, Cell{7, 15}}) {
      for (int height : {200, 348}) {
        const int width = height == 200 ? 640 : 720;
        GraphicsArea area;
        area.terminalColumns = t.columns;
        area.terminalRows = t.rows;
        // The picture takes 25 rows at most and is centred. A 120 x 40 terminal leaves 20 columns
        // on the left and 7 rows above; 81 x 26 rounds both margins down to 0.
        area.rows = std::min(t.rows, 25);
        area.originColumn = (t.columns - 80) / 2;
        area.originRow = (t.rows - area.rows) / 2;
        const SixelGeometry g = SixelPlacement(area, c.width, c.height);
        const std::string where = std::to_string(t.columns) + "x" + std::to_string(t.rows) +
                                  " cells " + std::to_string(c.width) + "x" +
                                  std::to_string(c.height) + " dots " + std::to_string(height);
        Picture before = SamplePicture(width, height, CgaColour(14));
        Picture after = before;
        AddBlock(after, 48, 2);
        // This block ends on the picture's last dot row. The next one starts 6 dots higher, so the
        // lowest patches begin at different heights.
        AddBlock(after, 600, height - 16);
        AddBlock(after, 300, height - 22);
        SixelCanvas canvas(t.columns, t.rows, c.width, c.height);
        std::string error;
        ASSERT_TRUE(canvas.Play(EncodeSixel(before, Picture(), g), error)) << error << where;
        ASSERT_TRUE(canvas.Play(EncodeSixel(after, before, g), error)) << error << where;
        // The number of patches depends on which changed cell rows touch in this geometry, so only
        // the full image and at least one patch are certain.
        EXPECT_GE(canvas.images(), 2) << where;
        // With 25 rows of 17 pixels the last line starts at pixel 408. A picture filling all 425
        // would round up to 71 bands, 426 pixels, and be counted, so it has to be shortened.
        EXPECT_EQ(canvas.bottomTouches(), 0) << where;
        // Each of the two encoded strings resets the scroll region once. The reset sends the
        // cursor home, so an image's position has to be set after it.
        EXPECT_EQ(canvas.marginResets(), 2) << where;
        EXPECT_TRUE(ShowsPicture(canvas, after, g)) << where;
        if (t.rows == 40) {
          EXPECT_EQ(PictureHeight(g), 25 * c.height) << "room below: all rows";
        }
      }
    }
  }
}

}  // namespace
}  // namespace host
