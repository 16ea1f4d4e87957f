/*
 * Checks how the dots a machine is showing become a `Picture`, and how two pictures are compared
 * to find what must be redrawn. The first tests write dots through the machine's video interface,
 * call `TakePicture`, and check size, colour and single dots. The others build pictures directly
 * and check the rectangles `ChangedRegions` returns.
 */
#include "host/terminal/picture.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace host {
namespace {

using fenro::testing::TestMachine;

TEST(PictureTest, TakenFromCgaMode6InTheColourOfLitDots) {
  TestMachine tm;
  pc::Machine& m = tm.machine();
  m.SetVideoMode(6);
  m.SetBackgroundColour(6);
  m.WriteDot(0, 0, 1);
  m.WriteDot(639, 199, 1);
  m.WriteDot(5, 1, 1);
  Picture picture = TakePicture(m);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 200);
  EXPECT_EQ(picture.lit, (Rgb{0xAA, 0x55, 0x00}));
  // The exact count catches stray dots elsewhere in the picture, which the three single checks
  // below would miss.
  EXPECT_EQ(std::count(picture.dots.begin(), picture.dots.end(), 1), 3);
  EXPECT_TRUE(picture.Dot(0, 0));
  EXPECT_TRUE(picture.Dot(639, 199));
  EXPECT_TRUE(picture.Dot(5, 1));
}

TEST(PictureTest, TakenFromTheHerculesPageShown) {
  pc::Machine::Options options;
  options.adapter = pc::Adapter::Hercules;
  TestMachine tm("", options);
  pc::Machine& m = tm.machine();
  m.WritePort(0x3BF, 0x03);
  m.WritePort(0x3B8, 0xAA);
  m.Poke(0xB800, 0x2000 * 3 + 90 * 86 + 89, 0x01);  // dot (719, 347)
  Picture picture = TakePicture(m);
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 348);
  EXPECT_EQ(picture.lit, kHerculesLit);
  EXPECT_EQ(std::count(picture.dots.begin(), picture.dots.end(), 1), 1);
  EXPECT_TRUE(picture.Dot(719, 347));
}

TEST(PictureTest, TextModeGivesNoPicture) {
  TestMachine tm;
  EXPECT_TRUE(TakePicture(tm.machine()).Empty());
}

TEST(ChangedRegionsTest, RunsOfChangedRowsWithTheirColumns) {
  Picture before(100, 50, CgaColour(1));
  Picture after = before;
  after.SetDot(10, 5, true);
  after.SetDot(20, 6, true);
  after.SetDot(3, 9, true);
  after.SetDot(99, 49, true);
  // Rows 5 and 6 touch, so they share one region from column 10 to 20, which is 11 wide and 2
  // high.
  EXPECT_EQ(ChangedRegions(before, after),
            (std::vector<Region>{{10, 5, 11, 2}, {3, 9, 1, 1}, {99, 49, 1, 1}}));
  // Unchanged rows 7 and 8 are bridged, giving columns 3 to 20 and rows 5 to 9. Row 49 is too far
  // off to join.
  EXPECT_EQ(ChangedRegions(before, after, 2), (std::vector<Region>{{3, 5, 18, 5}, {99, 49, 1, 1}}))
      << "runs two rows apart are joined";
  EXPECT_TRUE(ChangedRegions(after, after).empty());
}

TEST(ChangedRegionsTest, AnotherSizeOrColourChangesEverything) {
  Picture cga(640, 200, CgaColour(1));
  Picture other = cga;
  other.lit = CgaColour(2);
  const std::vector<Region> whole{{0, 0, 640, 200}};
  EXPECT_EQ(ChangedRegions(Picture(), cga), whole);
  EXPECT_EQ(ChangedRegions(cga, other), whole);
  EXPECT_EQ(ChangedRegions(Picture(720, 348, kHerculesLit), cga), whole);
  // An empty new picture has nothing to draw, so it gives no regions although the size differs.
  EXPECT_TRUE(ChangedRegions(cga, Picture()).empty());
}

}  // namespace
}  // namespace host
