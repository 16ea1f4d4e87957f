#include "preview/view_command.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/work_glyph.h"
#include "font/the_font.h"
#include "preview/glyph_drawing.h"
#include "preview/preview_state.h"
#include "preview_test_support.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::CgaPicture;
using testing::DotPicture;
using testing::ExpectGlyph;
using testing::HerculesPicture;
using testing::PatternGlyph;
using testing::PictureFromDump;
using testing::SolidGlyph;
using testing::TestMachine;

constexpr int kScriptRanOut = 3;
constexpr int kReturned = -1;
const std::string kQuitPrompt = "Press [ENTER] to QUIT";

pc::Machine::Options OnAdapter(pc::Adapter adapter) {
  pc::Machine::Options options;
  options.adapter = adapter;
  return options;
}

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// A picture with one solid glyph box at box origin (x, y).
DotPicture SolidBoxAt(int width, int height, int x, int y) {
  DotPicture picture(width, height);
  ExpectGlyph(picture, SolidGlyph(), x, y);
  return picture;
}

// Typing `blanks` keys whose glyph is empty and then one key with a solid glyph puts one box on
// the screen, at the place of the last key.
struct PlaceCase {
  int blanksBefore;
  int boxX, boxY;
};

TEST(ViewCommandTest, TypedKeysTakeTheirPlaces) {
  const PlaceCase cases[] = {
      {0, 48, 32},    // the first key, directly under the prompt's line
      {23, 600, 32},  // the 24th key ends row 1 at column 25 (x up to 624)
      {24, 0, 48},    // the 25th key starts row 2 at column 0
      {50, 0, 64},    // row 2 holds 26 keys
  };
  for (const PlaceCase& c : cases) {
    TestMachine tm("1<Enter>" + Repeat(".", c.blanksBefore) + "#");
    TheFont['#'] = SolidGlyph();
    EXPECT_EQ(tm.Run(ViewCommand), kScriptRanOut);
    EXPECT_EQ(CgaPicture(tm.machine()), SolidBoxAt(640, 200, c.boxX, c.boxY))
        << "after " << c.blanksBefore << " blank keys";
  }
}

TEST(ViewCommandTest, FirstGlyphCoversItsBoxExactly) {
  TestMachine tm("1<Enter>#");
  TheFont['#'] = SolidGlyph();
  tm.Run(ViewCommand);
  const pc::Machine& m = tm.machine();
  EXPECT_TRUE(m.CgaDot(49, 34));
  EXPECT_TRUE(m.CgaDot(72, 49));
  EXPECT_FALSE(m.CgaDot(48, 34));
  EXPECT_FALSE(m.CgaDot(73, 49));
  EXPECT_FALSE(m.CgaDot(49, 33));
  EXPECT_FALSE(m.CgaDot(49, 50));
}

// Backspace moves one place back and draws the glyph of code 8 there; places left of and above
// the screen show only the part of the glyph inside the window.
struct BackspaceCase {
  int backspaces;
  int position;
  int x, y;  // a dot that this many backspaces light and one fewer do not
};

TEST(ViewCommandTest, BackspacesWalkBackPastTheScreenEdges) {
  const BackspaceCase cases[] = {
      {27, 0, 1, 18},   // position 0: box origin (0, 16), over the prompt's line
      {28, -1, 0, 18},  // position -1: box origin (-24, 16), only column 24 at x = 0
      {53, -26, 1, 2},  // position -26: box origin (0, 0)
      {79, -52, 1, 0},  // position -52: box origin (0, -16), only rows 15 and 16
  };
  for (const BackspaceCase& c : cases) {
    for (int presses : {c.backspaces - 1, c.backspaces}) {
      TestMachine tm("1<Enter>" + Repeat("<BS>", presses));
      TheFont[8] = SolidGlyph();
      tm.Run(ViewCommand);
      EXPECT_EQ(tm.machine().CgaDot(c.x, c.y), presses == c.backspaces)
          << presses << " backspaces, dot " << c.x << "," << c.y;
      if (presses == c.backspaces) {
        EXPECT_EQ(PreviewPosition, c.position);
      }
    }
  }
}

TEST(ViewCommandTest, PositionMinus52ShowsOnlyTheLastTwoGlyphRows) {
  TestMachine tm("1<Enter>" + Repeat("<BS>", 79));
  TheFont[8] = PatternGlyph(8);
  tm.Run(ViewCommand);
  DotPicture picture = CgaPicture(tm.machine());
  DotPicture expected(640, 200);
  for (int p = 26; p >= -52; --p) {
    int x, y;
    testing::PositionOrigin(p, x, y);
    ExpectGlyph(expected, TheFont[8], x, y);
  }
  EXPECT_EQ(picture, expected);
}

TEST(ViewCommandTest, Row11IsCutAtTheWindowsLastLine) {
  // Position 286 (row 11, box origin (0, 192)) is the 259th key; position 312 (row 12) the 285th.
  TestMachine tm("1<Enter>" + Repeat(".", 258) + "#", OnAdapter(pc::Adapter::Hercules));
  TheFont['#'] = SolidGlyph();
  tm.Run(ViewCommand);
  DotPicture expected(720, 348);
  for (int y = 194; y <= 200; ++y) {
    for (int x = 1; x <= 24; ++x) expected.Set(x, y);
  }
  EXPECT_EQ(HerculesPicture(tm.machine()), expected) << "glyph rows 1..7 at y 194..200 only";

  TestMachine cga("1<Enter>" + Repeat(".", 258) + "#");
  TheFont['#'] = SolidGlyph();
  cga.Run(ViewCommand);
  EXPECT_EQ(CgaPicture(cga.machine()), SolidBoxAt(640, 200, 0, 192))
      << "the CGA picture ends at y 199";

  TestMachine row12("1<Enter>" + Repeat(".", 284) + "#", OnAdapter(pc::Adapter::Hercules));
  TheFont['#'] = SolidGlyph();
  EXPECT_EQ(row12.Run(ViewCommand), kScriptRanOut);
  EXPECT_EQ(PreviewPosition, 312);
  EXPECT_EQ(HerculesPicture(row12.machine()), DotPicture(720, 348));
}

TEST(ViewCommandTest, ExtendedKeyDrawsBothOfItsCodes) {
  TestMachine tm("1<Enter><F1>");
  TheFont[0] = SolidGlyph();
  TheFont[59] = PatternGlyph(59);
  tm.Run(ViewCommand);
  DotPicture expected(640, 200);
  ExpectGlyph(expected, TheFont[0], 48, 32);
  ExpectGlyph(expected, TheFont[59], 72, 32);
  EXPECT_EQ(CgaPicture(tm.machine()), expected);
  EXPECT_EQ(PreviewPosition, 29);
}

TEST(ViewCommandTest, DrawsTheStoredGlyphNotTheOneUnderEdit) {
  TestMachine tm("1<Enter>a");
  WorkGlyph = SolidGlyph();
  CurrentCode = 'a';
  tm.Run(ViewCommand);
  EXPECT_EQ(CgaPicture(tm.machine()), DotPicture(640, 200));
  EXPECT_EQ(PreviewPosition, 28) << "a blank glyph still takes its place";
}

// A run that went on past Enter would wait for more keys and end with the script run out.
TEST(ViewCommandTest, EnterEndsInTextMode3AndReadsNoFurther) {
  TestMachine tm("1<Enter>ab<Enter>z");
  EXPECT_EQ(tm.Run(ViewCommand), kReturned);
  EXPECT_EQ(tm.machine().VideoMode(), 3);
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text);
  EXPECT_EQ(PreviewPosition, 30);
}

TEST(ViewCommandTest, MonochromeWithoutGraphicsStillReadsKeysUntilEnter) {
  TestMachine tm("1<Enter>ab<Dump>c<BS><Enter>z", OnAdapter(pc::Adapter::Mono));
  for (int code = 0; code < 256; ++code) TheFont[code] = SolidGlyph();
  EXPECT_EQ(tm.Run(ViewCommand), kReturned);
  auto dumps = tm.Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].rfind("screen text", 0), 0u) << "no graphics mode on a plain mono card";
  EXPECT_EQ(PreviewPosition, 30);
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text);
}

struct ColourCase {
  std::string typed;
  int colour;
};

TEST(PickColourTest, NumbersOutsideOneToFourteenBecomeOne) {
  const ColourCase cases[] = {
      {"14", 14}, {"1", 1}, {"2", 2}, {"15", 1}, {"0", 1}, {"-3", 1}, {" 7", 7}, {"abc<Enter>5", 5},
  };
  for (const ColourCase& c : cases) {
    TestMachine tm(c.typed + "<Enter>");
    tm.Run(ViewCommand);
    EXPECT_EQ(PreviewColour, c.colour) << c.typed;
    EXPECT_EQ(tm.machine().BackgroundColour(), c.colour) << c.typed;
    EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::CgaGraphics);
  }
}

TEST(PickColourTest, LettersWriteThePromptAgainAtTheSamePlace) {
  TestMachine tm("abc<Enter><Dump>");
  EXPECT_EQ(tm.Run(PickColour), kScriptRanOut);
  const std::string prompt = kPickColourPrompt;
  EXPECT_EQ(tm.Text(1, 2, static_cast<int>(prompt.size()) + 3), prompt + "abc");
  EXPECT_EQ(tm.machine().CursorColumn(), 1 + static_cast<int>(prompt.size()));
  EXPECT_EQ(tm.machine().CursorRow(), 2);
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text) << "no graphics before a number";
}

TEST(PickColourTest, PromptIsShownOnEveryAdapter) {
  for (pc::Adapter adapter : {pc::Adapter::Colour, pc::Adapter::Mono, pc::Adapter::Hercules}) {
    TestMachine tm("", OnAdapter(adapter));
    EXPECT_EQ(tm.Run(PickColour), kScriptRanOut);
    EXPECT_EQ(tm.Text(1, 2, 22), "Pick Color (cga only):");
  }
}

// The whole preview as the headless dump shows it: the quit prompt drawn in the font's own
// glyphs and every typed key at its place, dot for dot.
DotPicture ExpectedPreview(int width, int height, const std::string& typedCodes) {
  DotPicture expected(width, height);
  for (std::size_t i = 0; i < kQuitPrompt.size(); ++i) {
    ExpectGlyph(expected, TheFont[static_cast<uint8_t>(kQuitPrompt[i])],
                24 * static_cast<int>(i + 1), 16);
  }
  int position = 27;
  for (char ch : typedCodes) {
    auto code = static_cast<uint8_t>(ch);
    position += code == 8 ? -1 : 1;
    int x, y;
    testing::PositionOrigin(position, x, y);
    ExpectGlyph(expected, TheFont[code], x, y);
  }
  return expected;
}

TEST(ViewCommandTest, HeadlessDumpOfAWholeCgaPreview) {
  TestMachine tm("9<Enter><Dump>Font ok<F1><BS>!<Dump><Enter>");
  for (int code = 0; code < 256; ++code) TheFont[code] = PatternGlyph(code);
  EXPECT_EQ(tm.Run(ViewCommand), kReturned);
  auto dumps = tm.Dumps();
  ASSERT_EQ(dumps.size(), 2u);
  std::string header;
  EXPECT_EQ(PictureFromDump(dumps[0], &header), ExpectedPreview(640, 200, ""));
  EXPECT_EQ(header, "screen graphics 640x200 colour 9");
  EXPECT_EQ(PictureFromDump(dumps[1]),
            ExpectedPreview(640, 200, std::string("Font ok") + '\0' + ";\b!"));
}

TEST(ViewCommandTest, HeadlessDumpOfAWholeHerculesPreview) {
  TestMachine tm("3<Enter>" + Repeat("W", 60) + "<Dump><Enter>", OnAdapter(pc::Adapter::Hercules));
  for (int code = 0; code < 256; ++code) TheFont[code] = PatternGlyph(code);
  EXPECT_EQ(tm.Run(ViewCommand), kReturned);
  auto dumps = tm.Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  std::string header;
  DotPicture picture = PictureFromDump(dumps[0], &header);
  EXPECT_EQ(header, "screen graphics 720x348");
  DotPicture expected = ExpectedPreview(720, 348, std::string(60, 'W'));
  // The window ends at x 640 and y 200 on the Hercules screen too.
  for (int y = 0; y < 348; ++y) {
    for (int x = 0; x < 720; ++x) {
      if (x > 640 || y > 200) expected.dots[static_cast<std::size_t>(y * 720 + x)] = 0;
    }
  }
  EXPECT_EQ(picture, expected);
}

}  // namespace
}  // namespace fenro
