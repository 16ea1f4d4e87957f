/*
 * Checks the dot operations on a glyph of 16 rows by 24 columns: toggling, erasing, reversing,
 * mirroring, pivoting, and shifting a row by a deleted or inserted dot, then the copying between
 * WorkGlyph and TheFont. Most operations act on the global WorkGlyph, while PivotGlyph changes the
 * glyph it is handed. Expected results are given as sets of (row, column) dots counted from one,
 * except where the bytes themselves are the subject.
 */
#include "editor/glyph_ops.h"

#include <gtest/gtest.h>

#include "editor/glyph_helpers.h"
#include "editor/work_glyph.h"
#include "font/the_font.h"

namespace fenro {
namespace {

using testing::DotSet;
using testing::DotsOf;
using testing::GlyphOf;
using testing::RandomGlyph;
using testing::RowColumns;

// The operations share globals, so each test starts from a blank font, a blank work glyph and code
// 0.
class GlyphOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFont = Font{};
    WorkGlyph = Glyph{};
    CurrentCode = 0;
  }
};

// Odd rows lie in bytes 0 to 23 and even rows in 24 to 47, one byte a column, with the topmost row
// in the highest bit. Row 6, column 10 is thus byte 24 + 9 = 33, and as the third even row it has
// mask 0x20.
struct DotPlace {
  int row, column, byte;
  uint8_t mask;
};

TEST_F(GlyphOpsTest, ToggleDotChangesExactlyTheBitOfTheLayout) {
  const DotPlace places[] = {{1, 1, 0, 0x80},   {2, 1, 24, 0x80}, {5, 10, 9, 0x20},
                             {6, 10, 33, 0x20}, {15, 1, 0, 0x01}, {16, 24, 47, 0x01},
                             {3, 24, 23, 0x40}, {4, 13, 36, 0x40}};
  for (const DotPlace& p : places) {
    SCOPED_TRACE(::testing::Message() << "row " << p.row << " column " << p.column);
    WorkGlyph = Glyph{};
    ToggleDot(p.row, p.column);
    Glyph expected{};
    expected[static_cast<std::size_t>(p.byte)] = p.mask;
    EXPECT_EQ(WorkGlyph, expected);
    EXPECT_TRUE(DotAt(p.row, p.column));
    // A second toggle must restore the blank glyph, so the operation flips the bit and does not
    // merely set it.
    ToggleDot(p.row, p.column);
    EXPECT_EQ(WorkGlyph, Glyph{});
    EXPECT_FALSE(DotAt(p.row, p.column));
  }
}

TEST_F(GlyphOpsTest, EveryDotHasItsOwnBit) {
  // Setting the 384 dots one by one, each must add exactly one new set dot.
  for (int r = 1; r <= kGlyphRows; ++r) {
    for (int c = 1; c <= kGlyphColumns; ++c) {
      // If two dots shared a bit, the later one would already read as set here. As 384 dots are
      // exactly 48 * 8 bits, the full glyph at the end shows that no bit is left out.
      ASSERT_FALSE(DotAt(r, c)) << r << "," << c;
      ToggleDot(r, c);
    }
  }
  Glyph full;
  full.fill(0xFF);
  EXPECT_EQ(WorkGlyph, full);
}

TEST_F(GlyphOpsTest, EraseAndReverse) {
  WorkGlyph = RandomGlyph(1);
  EraseGlyph();
  EXPECT_EQ(WorkGlyph, Glyph{});

  ReverseGlyph();
  Glyph full;
  full.fill(0xFF);
  EXPECT_EQ(WorkGlyph, full);

  const Glyph original = RandomGlyph(2);
  WorkGlyph = original;
  ReverseGlyph();
  for (std::size_t i = 0; i < WorkGlyph.size(); ++i) {
    // The ~ works on an int and sets the upper bits too, so the result is cut back to a byte
    // before comparing.
    EXPECT_EQ(WorkGlyph[i], static_cast<uint8_t>(~original[i]));
  }
  ReverseGlyph();
  EXPECT_EQ(WorkGlyph, original);
}

TEST_F(GlyphOpsTest, MirrorReflectsColumnsAndTwiceGivesBack) {
  WorkGlyph = GlyphOf({{7, 1}, {2, 12}, {16, 24}});
  MirrorGlyph();
  // Column c goes to 25 - c, so 12 becomes 13, and rows stay as they are.
  EXPECT_EQ(DotsOf(WorkGlyph), (DotSet{{7, 24}, {2, 13}, {16, 1}}));

  const Glyph original = RandomGlyph(3);
  WorkGlyph = original;
  MirrorGlyph();
  // Without this check a MirrorGlyph that did nothing would pass the double mirroring below.
  EXPECT_NE(WorkGlyph, original);
  MirrorGlyph();
  EXPECT_EQ(WorkGlyph, original);

  const DotSet symmetric = {{1, 12}, {1, 13}, {8, 1}, {8, 24}, {16, 5}, {16, 20}};
  WorkGlyph = GlyphOf(symmetric);
  MirrorGlyph();
  EXPECT_EQ(DotsOf(WorkGlyph), symmetric);
}

TEST_F(GlyphOpsTest, PivotMovesSingleDots) {
  struct Move {
    int row, column, newRow, newColumn;
  };
  // A clockwise quarter turn: the old column becomes the new row. With k = 17 - row, the new
  // column is k + k / 2 in whole numbers, which spreads 16 rows over 24 columns. Row 9 gives k = 8
  // and column 12, row 15 gives k = 2 and column 3.
  const Move moves[] = {{1, 1, 1, 24},   {16, 1, 1, 1}, {16, 16, 16, 1},
                        {1, 16, 16, 24}, {16, 2, 2, 1}, {15, 1, 1, 3},
                        {14, 1, 1, 4},   {1, 2, 2, 24}, {9, 5, 5, 12}};
  for (const Move& m : moves) {
    SCOPED_TRACE(::testing::Message() << "from " << m.row << "," << m.column);
    Glyph glyph = GlyphOf({{m.row, m.column}});
    PivotGlyph(glyph);
    EXPECT_EQ(DotsOf(glyph), (DotSet{{m.newRow, m.newColumn}}));
  }
}

TEST_F(GlyphOpsTest, PivotTurnsTheLShape) {
  DotSet shape;
  for (int r = 1; r <= 16; ++r) shape.insert({r, 1});
  for (int c = 1; c <= 8; ++c) shape.insert({16, c});
  Glyph glyph = GlyphOf(shape);
  PivotGlyph(glyph);

  DotSet expected;
  // The upright becomes the top row with its gaps, and the foot in row 16 becomes the first
  // column. Their shared corner (16, 1) lands on (1, 1).
  for (int c : {1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 24}) expected.insert({1, c});
  for (int r = 1; r <= 8; ++r) expected.insert({r, 1});
  EXPECT_EQ(DotsOf(glyph), expected);
}

TEST_F(GlyphOpsTest, PivotUsesOnlyTheLeftSquareAndLeavesEveryThirdColumnBlank) {
  Glyph right = GlyphOf({{1, 17}, {8, 20}, {16, 24}});
  PivotGlyph(right);
  EXPECT_EQ(right, Glyph{});

  Glyph full;
  full.fill(0xFF);
  PivotGlyph(full);
  // The 16 x 16 square on the left keeps all its 256 dots; columns 2, 5, 8 and so on up to 23
  // receive none.
  EXPECT_EQ(DotsOf(full).size(), 256u);
  for (int r = 1; r <= 16; ++r) {
    EXPECT_EQ(RowColumns(full, r),
              (std::set<int>{1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 24}))
        << "row " << r;
  }

  // Four quarter turns lose the dropped columns, so they do not give the glyph back.
  const Glyph original = RandomGlyph(4);
  Glyph turned = original;
  // A dot in row 1 moves to column 24 on the first turn, outside the left square, so the second
  // turn drops it.
  for (int i = 0; i < 4; ++i) PivotGlyph(turned);
  EXPECT_NE(turned, original);
}

TEST_F(GlyphOpsTest, PivotTurnsTheGlyphItIsGivenNotWorkGlyph) {
  WorkGlyph = GlyphOf({{1, 1}});
  Glyph other = GlyphOf({{16, 1}});
  PivotGlyph(other);
  EXPECT_EQ(DotsOf(other), (DotSet{{1, 1}}));
  // Had WorkGlyph been turned as well, its dot would now be at (1, 24).
  EXPECT_EQ(DotsOf(WorkGlyph), (DotSet{{1, 1}}));
}

std::set<int> Columns(int first, int last, int step) {
  std::set<int> columns;
  for (int c = first; c <= last; c += step) columns.insert(c);
  return columns;
}

// Deleting moves the dots right of the cursor one column left and blanks column 24. Inserting
// moves the dots from the cursor on one column right, blanks the cursor's column and loses column
// 24. With dots at 3, 6 ... 24, a delete at 4 keeps 3 and turns 6 into 5, while an insert at 5
// turns 6 into 7 and pushes 24 out.
TEST_F(GlyphOpsTest, DeleteAndInsertOnEveryThirdColumn) {
  struct Case {
    bool insert;
    int row, column;
    std::set<int> expected;
  };
  const Case cases[] = {
      {false, 1, 1, Columns(2, 23, 3)},
      {true, 1, 1, Columns(4, 22, 3)},
      {false, 2, 24, Columns(3, 21, 3)},
      {true, 2, 24, Columns(3, 21, 3)},
      {false, 16, 3, Columns(5, 23, 3)},
      {true, 15, 3, Columns(4, 22, 3)},
      {false, 9, 4,
       [] {
         auto s = Columns(5, 23, 3);
         s.insert(3);
         return s;
       }()},
      {true, 10, 5,
       [] {
         auto s = Columns(7, 22, 3);
         s.insert(3);
         return s;
       }()},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(::testing::Message() << (t.insert ? "InsertDot" : "DeleteDot") << "(" << t.row
                                      << ", " << t.column << ")");
    // The row under test holds every third column; the others hold a noise pattern that must
    // not change.
    Glyph noise = RandomGlyph(static_cast<unsigned>(t.row * 31 + t.column));
    for (int c = 1; c <= 24; ++c) SetGlyphDot(noise, t.row, c, c % 3 == 0);
    // The copy in noise stays untouched as the reference for the other 15 rows.
    WorkGlyph = noise;
    if (t.insert) {
      InsertDot(t.row, t.column);
    } else {
      DeleteDot(t.row, t.column);
    }
    EXPECT_EQ(RowColumns(WorkGlyph, t.row), t.expected);
    for (int r = 1; r <= 16; ++r) {
      if (r == t.row) continue;
      EXPECT_EQ(RowColumns(WorkGlyph, r), RowColumns(noise, r)) << "row " << r;
    }
  }
}

TEST_F(GlyphOpsTest, DeleteAndInsertOnAFullRow) {
  WorkGlyph.fill(0xFF);
  DeleteDot(7, 1);
  EXPECT_EQ(RowColumns(WorkGlyph, 7), Columns(1, 23, 1));
  WorkGlyph.fill(0xFF);
  InsertDot(7, 1);
  EXPECT_EQ(RowColumns(WorkGlyph, 7), Columns(2, 24, 1));
  WorkGlyph.fill(0xFF);
  InsertDot(8, 24);
  EXPECT_EQ(RowColumns(WorkGlyph, 8), Columns(1, 23, 1));
  // Only dot (8, 24) is missing from the 384: at the last column an insert has nothing to shift
  // and just blanks it.
  EXPECT_EQ(DotsOf(WorkGlyph).size(), 383u);
}

TEST_F(GlyphOpsTest, LoadAndStoreMoveWholeGlyphsOfTheFont) {
  TheFont[65] = RandomGlyph(5);
  TheFont[66] = RandomGlyph(6);
  const Font before = TheFont;
  LoadWorkGlyph(65);
  EXPECT_EQ(WorkGlyph, TheFont[65]);
  EXPECT_EQ(TheFont, before);  // loading changes nothing in the font

  CurrentCode = 66;
  StoreWorkGlyph();
  EXPECT_EQ(TheFont[66], before[65]);
  Font expected = before;
  expected[66] = before[65];
  EXPECT_EQ(TheFont, expected);  // only CurrentCode's 48 bytes changed

  CurrentCode = 255;
  WorkGlyph = RandomGlyph(7);
  StoreWorkGlyph();
  EXPECT_EQ(TheFont[255], WorkGlyph);
  // CurrentCode is still 255, so a blank result shows that loading follows its argument and not
  // the current code.
  LoadWorkGlyph(0);
  EXPECT_EQ(WorkGlyph, Glyph{});
}

}  // namespace
}  // namespace fenro
