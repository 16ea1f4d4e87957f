/*
 * Checks how graphics mode is entered on each adapter and where a plotted dot ends up, by reading
 * back the memory and registers of a simulated PC. EnterGraphics picks the plotter, resets the
 * window and clears the screen; PlotDot then shifts a dot by the window's origin, drops it if it
 * is outside the limits and hands the rest to ActivePlotter. The plotter, window and colour are
 * globals, so a test that wants its own plotter or origin sets it after EnterGraphics, or it would
 * be overwritten.
 */
#include "preview/graphics_adapter.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "preview/preview_state.h"
#include "screen/console.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

pc::Machine::Options OnAdapter(pc::Adapter adapter) {
  pc::Machine::Options options;
  options.adapter = adapter;
  return options;
}

// The dots that reached the plotter, in order. It outlives each test and case, so it is cleared
// before a dot is plotted.
std::vector<std::pair<int, int>> handed;

// Stands in for a real plotter and writes no display memory, so the clipping can be seen apart
// from any adapter's layout.
void RecordingPlotter(int16_t x, int16_t y) {
  handed.emplace_back(x, y);
}

struct ClipCase {
  int x, y;
  bool handedOver;
};

TEST(PlotDotTest, WindowIncludesBothLimitsAndDropsTheRest) {
  // The limits are 640 and 200 and belong to the window, one past the last column and row of a 640
  // by 200 picture. The last two cases use the ends of the int16_t range.
  const ClipCase cases[] = {
      {-1, 10, false},  {10, -1, false},  {0, 0, true},     {640, 10, true},    {10, 200, true},
      {640, 200, true}, {641, 10, false}, {10, 201, false}, {-32768, 5, false}, {32767, 5, false},
  };
  TestMachine tm;
  tm.Run([] { EnterGraphics(); });
  for (const ClipCase& c : cases) {
    handed.clear();
    ActivePlotter = RecordingPlotter;
    PlotDot(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 1);
    if (c.handedOver) {
      EXPECT_EQ(handed, (std::vector<std::pair<int, int>>{{c.x, c.y}})) << c.x << "," << c.y;
    } else {
      EXPECT_TRUE(handed.empty()) << c.x << "," << c.y;
    }
  }
}

TEST(PlotDotTest, WindowOriginShiftsTheDot) {
  TestMachine tm;
  tm.Run([] { EnterGraphics(); });
  ActivePlotter = RecordingPlotter;
  // The plotter receives screen coordinates: (5, 6) arrives as (5 + 10, 6 + 20) = (15, 26).
  PlotWindow.OriginX = 10;
  PlotWindow.OriginY = 20;
  handed.clear();
  PlotDot(5, 6, 1);
  PlotDot(631, 0, 1);  // 641 after the shift: dropped
  PlotDot(0, 181, 1);  // 201 after the shift: dropped
  EXPECT_EQ(handed, (std::vector<std::pair<int, int>>{{15, 26}}));
}

// A dot and where it must land: the byte offset from segment 0xB800 and the mask in that byte,
// 0x80 being the leftmost dot.
struct DotPlace {
  int x, y;
  uint16_t offset;
  uint8_t bit;
};

TEST(PlotBiosTest, CgaRowsAreInterlaced) {
  // Even rows start at 0 and odd rows at 0x2000, 80 bytes a row. For (9, 2), row 2 is the second
  // even row, so the byte is 80 + 9 / 8 = 81 = 0x51 and the mask 0x80 >> 1 = 0x40.
  const DotPlace cases[] = {
      {0, 0, 0x0000, 0x80},
      {7, 0, 0x0000, 0x01},
      {0, 1, 0x2000, 0x80},
      {9, 2, 0x0051, 0x40},
      {639, 199, 0x2000 + 99 * 80 + 79, 0x01},
  };
  for (const DotPlace& c : cases) {
    TestMachine tm;
    tm.Run([] { EnterGraphics(); });
    auto before = tm.machine().Memory();
    PlotDot(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 1);
    auto after = tm.machine().Memory();
    // Memory() starts at segment 0xB000, and 0xB800 lies 0x800 paragraphs, or 0x8000 bytes,
    // further on.
    std::size_t at = 0x8000 + c.offset;
    EXPECT_EQ(after[at], before[at] | c.bit) << c.x << "," << c.y;
    // With the expected byte put back, comparing the whole arrays shows any stray write.
    after[at] = before[at];
    EXPECT_EQ(after, before) << "only one byte changes for " << c.x << "," << c.y;
    EXPECT_TRUE(tm.machine().CgaDot(c.x, c.y));
  }
}

TEST(PlotBiosTest, DotsInTheWindowButOffTheCgaPictureDoNoHarm) {
  TestMachine tm;
  tm.Run([] { EnterGraphics(); });
  auto before = tm.machine().Memory();
  // The window lets these through, so the plotter itself must ignore them. By row arithmetic
  // alone, x = 640 would be byte 80, the start of the next row in the bank.
  PlotDot(640, 10, 1);
  PlotDot(10, 200, 1);
  PlotDot(640, 200, 1);
  EXPECT_EQ(tm.machine().Memory(), before);
}

TEST(PlotBiosTest, ColourArgumentAndRepeatsChangeNothing) {
  std::array<uint8_t, 0x10000> once{};
  {
    TestMachine a;
    a.Run([] {
      EnterGraphics();
      PlotDot(5, 5, 1);
    });
    once = a.machine().Memory();
  }
  TestMachine b;
  b.Run([] {
    EnterGraphics();
    PlotDot(5, 5, 0);
    PlotDot(5, 5, 1);
    PlotDot(5, 5, 7);
  });
  EXPECT_EQ(b.machine().Memory(), once);
  EXPECT_TRUE(b.machine().CgaDot(5, 5));
}

TEST(PlotHerculesTest, DotsLandInFourBanksOfNinetyByteRows) {
  // The bank is y % 4, each 0x2000 bytes, and the row within it y / 4. For (639, 199) that is bank
  // 3, row 49, byte 79. (640, 200) is inside this larger picture, so here it does leave a dot.
  const DotPlace cases[] = {
      {0, 0, 0x0000, 0x80},
      {7, 0, 0x0000, 0x01},
      {8, 1, 0x2001, 0x80},
      {0, 4, 0x005A, 0x80},
      {639, 199, 3 * 0x2000 + 49 * 90 + 79, 0x01},
      {640, 200, 50 * 90 + 80, 0x80},
  };
  for (const DotPlace& c : cases) {
    TestMachine tm("", OnAdapter(pc::Adapter::Hercules));
    tm.Run([] { EnterGraphics(); });
    PlotDot(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 1);
    PlotDot(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 1);  // a set dot stays set
    for (uint32_t offset = 0; offset < kHerculesPageBytes; ++offset) {
      uint8_t expected = offset == c.offset ? c.bit : 0;
      ASSERT_EQ(tm.machine().Peek(0xB800, static_cast<uint16_t>(offset)), expected)
          << "dot " << c.x << "," << c.y << " byte " << offset;
    }
    EXPECT_TRUE(tm.machine().HerculesDot(c.x, c.y));
  }
}

TEST(PlotHerculesTest, OrsIntoTheByte) {
  TestMachine tm("", OnAdapter(pc::Adapter::Hercules));
  tm.Run([] {
    EnterGraphics();
    PlotDot(0, 0, 1);
    PlotDot(3, 0, 1);
    PlotDot(7, 0, 1);
  });
  EXPECT_EQ(tm.machine().Peek(0xB800, 0), 0x80 | 0x10 | 0x01);
}

TEST(EnterGraphicsTest, ColourDisplayGetsMode6InThePickedColour) {
  TestMachine tm;
  PreviewColour = 4;
  int64_t start = tm.machine().NowMs();
  tm.Run([] {
    // Plotter and window start with wrong values, so the checks below pass only if EnterGraphics
    // sets them itself.
    ActivePlotter = RecordingPlotter;
    PlotWindow = PlotWindowValues{.OriginX = 3, .LimitX = 9, .OriginY = 4, .LimitY = 9};
    EnterGraphics();
  });
  EXPECT_EQ(tm.machine().VideoMode(), 6);
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::CgaGraphics);
  EXPECT_EQ(tm.machine().BackgroundColour(), 4);
  EXPECT_EQ(ActivePlotter, &PlotBios);
  EXPECT_EQ(GraphicsSegment, 0xB800);
  EXPECT_EQ(PlotWindow.OriginX, 0);
  EXPECT_EQ(PlotWindow.LimitX, 640);
  EXPECT_EQ(PlotWindow.OriginY, 0);
  EXPECT_EQ(PlotWindow.LimitY, 200);
  EXPECT_EQ(tm.machine().NowMs() - start, 75);
}

TEST(EnterGraphicsTest, MonochromeWithoutHerculesStaysInText) {
  TestMachine tm("", OnAdapter(pc::Adapter::Mono));
  // A character in the mono text page, there to show that entry clears it.
  tm.machine().Poke(0xB000, 0, 'X');
  int64_t start = tm.machine().NowMs();
  tm.Run([] {
    ActivePlotter = RecordingPlotter;
    EnterGraphics();
  });
  EXPECT_EQ(ProbeAdapterKind(), AdapterKind::MonoWithoutGraphics);
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text);
  EXPECT_EQ(tm.machine().TextChar(0, 0), ' ') << "the text screen is cleared";
  EXPECT_EQ(tm.machine().HerculesConfig(), 0) << "no Hercules switch written";
  EXPECT_EQ(ActivePlotter, &PlotBios);
  EXPECT_EQ(tm.machine().NowMs() - start, 75);
  auto before = tm.machine().Memory();
  PlotDot(10, 10, 1);
  EXPECT_EQ(tm.machine().Memory(), before) << "dots leave no picture";
}

TEST(EnterGraphicsTest, HerculesCardGetsItsGraphicsModeOnTheSecondPage) {
  TestMachine tm("", OnAdapter(pc::Adapter::Hercules));
  // The first and last bytes of the 32K page at 0xB800, so a clear that stops short at either end
  // is noticed.
  tm.machine().Poke(0xB800, 0x0000, 0xFF);
  tm.machine().Poke(0xB800, 0x7FFF, 0xFF);
  int64_t start = tm.machine().NowMs();
  tm.Run([] { EnterGraphics(); });
  pc::Machine& m = tm.machine();
  EXPECT_EQ(ProbeAdapterKind(), AdapterKind::Hercules);
  EXPECT_EQ(m.HerculesConfig(), 0x03);
  EXPECT_EQ(m.HerculesModeControl(), 0xAA);
  for (int r = 0; r < 16; ++r) EXPECT_EQ(m.CrtcRegister(r), HerculesCrtc[r]) << "register " << r;
  EXPECT_EQ(m.Peek(0xB800, 0x0000), 0);
  EXPECT_EQ(m.Peek(0xB800, 0x7FFF), 0);
  EXPECT_EQ(m.Form(), pc::DisplayForm::HerculesGraphics);
  EXPECT_EQ(ActivePlotter, &PlotHercules);
  EXPECT_EQ(GraphicsSegment, 0xB800);
  EXPECT_EQ(m.NowMs() - start, 75);
}

TEST(EnterGraphicsTest, EveryEntryRepeatsTheWholeSetUp) {
  TestMachine tm("", OnAdapter(pc::Adapter::Hercules));
  tm.Run([] {
    EnterGraphics();
    PlotDot(100, 100, 1);
    ConsoleTextMode(3);
  });
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text);
  tm.Run([] {
    // A wrong plotter again, to show that the second entry chooses by the adapter and does not
    // keep what it finds.
    ActivePlotter = PlotBios;
    EnterGraphics();
  });
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::HerculesGraphics);
  EXPECT_EQ(ActivePlotter, &PlotHercules);
  EXPECT_FALSE(tm.machine().HerculesDot(100, 100)) << "the page is cleared again";
}

}  // namespace
}  // namespace fenro
