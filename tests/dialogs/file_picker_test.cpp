/*
 * Drives PickName with scripted keys over lists of numbered names, then checks the returned entry
 * number, the last key and the screen. Pick() fills the list and runs the picker. The cell helpers
 * turn a zero-based place on the page into a column and row, so that ExpectPage() and
 * ExpectHighlighted() can find each name. Entries are numbered from 1, while cells count from 0.
 * The screen is inspected after the picker has returned, which relies on it leaving its last page
 * displayed.
 */
#include "dialogs/file_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;
using List = std::array<uint8_t, 2600>;

// Entries named E001, E002, ... so that every cell shows which entry stands there.
List Numbered(int count) {
  // Each entry takes 13 bytes: a length, here 4, then the characters. Entry 2 starts at byte 13.
  // The count must not exceed 200, as the list has 2600 bytes and the loop does not check.
  List list{};
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "E%03d", i);
    const std::size_t at = 13 * static_cast<std::size_t>(i - 1);
    list[at] = 4;
    for (int c = 0; c < 4; ++c) list[at + 1 + c] = static_cast<uint8_t>(name[c]);
  }
  return list;
}

// The 12-cell field of entry i: its name E001.. and blanks.
std::string Field(int i) {
  // Pads the number to three digits: 45 gives "E045" and eight blanks, 12 cells in all. The min()
  // keeps the subtraction from wrapping below zero for longer numbers.
  std::string digits = std::to_string(i);
  return "E" + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits +
         std::string(8, ' ');
}

int EntryColumn(int k) {
  // Four columns, 15 cells apart, hold 12-cell names with three blanks between them. Cell 5 is at
  // column 12 + 15 * 1 = 27 and row 8 + 1 = 9.
  return 12 + 15 * (k % 4);
}
int EntryRow(int k) {
  return 8 + k / 4;
}

// Keeps the picker's answer apart from how the run ended: an exit of -1 means the picker returned,
// so the answer was really set.
struct Outcome {
  int16_t result = 0;
  int exit = 0;
};

Outcome Pick(TestMachine& tm, int count, const std::string& title = "C:\\*.KD?") {
  Outcome outcome;
  static List list;
  // The list is static and outlives the call, so it is refilled each time; nothing of a longer
  // earlier list remains.
  list = Numbered(count);
  outcome.exit =
      tm.Run([&] { outcome.result = PickName(list, static_cast<int16_t>(count), title); });
  return outcome;
}

// The page on screen starts with entry first and shows entries first..last; the rest of its
// grid cells are blank.
void ExpectPage(const TestMachine& tm, int first, int last, int pageSize) {
  for (int k = 0; k < pageSize; ++k) {
    const int i = first + k;
    const std::string shown = tm.Text(EntryColumn(k), EntryRow(k), 12);
    // Cells past the last entry are checked too, which catches names left over from a fuller page.
    EXPECT_EQ(shown, i <= last ? Field(i) : std::string(12, ' ')) << "cell " << k;
  }
}

void ExpectHighlighted(TestMachine& tm, int k) {
  for (int c = 0; c < 12; ++c) EXPECT_EQ(tm.Attr(EntryColumn(k) + c, EntryRow(k)), 0x07) << c;
  // The console cursor must stand on the first cell of the highlighted name, not merely anywhere
  // in it.
  EXPECT_EQ(tm.machine().CursorColumn(), EntryColumn(k));
  EXPECT_EQ(tm.machine().CursorRow(), EntryRow(k));
}

TEST(FilePickerTest, OneEntryLayout) {
  TestMachine tm("<Enter>");
  ASSERT_EQ(Pick(tm, 1).result, 1);
  // The title field of 54 cells and the count field of 7 together match the frame's width of 61.
  EXPECT_EQ(tm.Text(10, 6, 61), FitText("C:\\*.KD?", 54) + "#1     ");
  EXPECT_EQ(tm.Text(10, 7, 61), "\xDA" + std::string(59, '\xC4') + "\xBF");
  EXPECT_EQ(tm.Text(10, 8, 61), "\xB3 " + Field(1) + std::string(46, ' ') + "\xB3");
  EXPECT_EQ(tm.Text(10, 9, 61), "\xC0" + std::string(59, '\xC4') + "\xD9");
  EXPECT_EQ(tm.Text(10, 10, 60), FitText("  To select file, highlight name and press ENTER", 60));
  EXPECT_EQ(tm.Text(70, 10, 1), " ");  // the hint is 60 cells: column 70 untouched
  EXPECT_EQ(tm.Attr(70, 10), 0x07);
  for (int row : {6, 7, 9, 10}) EXPECT_EQ(tm.Attr(10, row), 0x70) << row;
  // The blanks on either side of the name, columns 11 and 24, stay inverse: the highlight covers
  // exactly the 12 cells 12 to 23.
  EXPECT_EQ(tm.Attr(11, 8), 0x70);
  EXPECT_EQ(tm.Attr(24, 8), 0x70);
  ExpectHighlighted(tm, 0);
  EXPECT_EQ(tm.Row(11), std::string(80, ' '));
  EXPECT_EQ(LastKey, KeyEnter);
  EXPECT_EQ(ScreenAttr, NormalAttr);
  EXPECT_EQ(tm.machine().CursorShape(), NormalCursor);
}

TEST(FilePickerTest, OneEntryEveryMoveStaysOnIt) {
  // With a single entry each step leaves the range and has to wrap back to entry 1.
  TestMachine tm("<Right><Left><Down><Up> <PgDn><PgUp><End><Home><Enter>");
  EXPECT_EQ(Pick(tm, 1).result, 1);
}

TEST(FilePickerTest, FiveEntriesOnTwoRows) {
  TestMachine tm("<Enter>");
  ASSERT_EQ(Pick(tm, 5).result, 1);
  // Five entries need two rows of four, so the page has 8 cells and the last three must be blank.
  ExpectPage(tm, 1, 5, 8);
  EXPECT_EQ(tm.Text(12, 9, 4), "E005");
  EXPECT_EQ(tm.Text(10, 10, 1), "\xC0");
  EXPECT_EQ(tm.Text(12, 11, 5), "To se");
}

TEST(FilePickerTest, MovesAndWrapAround) {
  struct Case {
    const char* keys;
    int16_t expected;
  };
  // The space key acts as Right. A move that leaves 1 to 5 goes to the far end and does not keep
  // its column: Down from 3 gives 7, which becomes 1, and Up from 2 gives -2, which becomes 5.
  const Case cases[] = {
      {"<Right><Right><Down><Enter>", 1},  // Down from 3: past the end wraps to the first
      {"<Right><Up><Enter>", 5},           // Up from 2: past the start wraps to the last
      {"<Left><Enter>", 5},
      {"<End><Right><Enter>", 1},
      {"<End> <Enter>", 1},
      {"  <Enter>", 3},
      {"<Down><Enter>", 5},
      {"<Down><Left><Left><Up><Enter>", 5},  // 5, 4, 3, then 3 - 4 wraps to 5
      {"<PgDn><Enter>", 1},                  // one page of 8 holds all five: 1 + 8 wraps
      {"<Home><Enter>", 1},
      {"<C-D><Enter>", 2},  // Ctrl-D is the Right arrow's code
  };
  for (const Case& c : cases) {
    TestMachine tm(c.keys);
    EXPECT_EQ(Pick(tm, 5).result, c.expected) << c.keys;
  }
}

TEST(FilePickerTest, MovingRedrawsTheOldHighlightInInverse) {
  TestMachine tm("<Right><Down><Enter>");
  // The path is 1, 2, then 2 + 4 = 6, so cells 0 and 1 were both highlighted before cell 5.
  ASSERT_EQ(Pick(tm, 8).result, 6);
  for (int k : {0, 1}) {
    for (int c = 0; c < 12; ++c) EXPECT_EQ(tm.Attr(EntryColumn(k) + c, EntryRow(k)), 0x70);
  }
  ExpectHighlighted(tm, 5);
  ExpectPage(tm, 1, 8, 8);
}

TEST(FilePickerTest, FortyFourAndFortyFiveEntriesFitOnePage) {
  {
    TestMachine tm("<End><Enter>");
    ASSERT_EQ(Pick(tm, 44).result, 44);
    ExpectPage(tm, 1, 44, 44);
    EXPECT_EQ(tm.Text(10, 19, 1), "\xC0");  // eleven entry rows, 8..18
    EXPECT_EQ(tm.Text(12, 20, 5), "To se");
    ExpectHighlighted(tm, 43);
  }
  {
    TestMachine tm("<End><Down><Enter>");
    // Entry 45 opens a twelfth row, which pushes the bottom border to row 20 and the hint to row
    // 21.
    ASSERT_EQ(Pick(tm, 45).result, 1);  // 45 + 4 wraps to 1, on the same page
    ExpectPage(tm, 1, 45, 48);          // twelve rows, the last holds only entry 45
    EXPECT_EQ(tm.Text(10, 20, 1), "\xC0");
    EXPECT_EQ(tm.Text(12, 21, 5), "To se");
    EXPECT_EQ(tm.Text(10, 6, 61).substr(54), "#45    ");
  }
}

TEST(FilePickerTest, PagesOfAHundredEntries) {
  struct Case {
    const char* keys;
    int16_t expected;
    int pageFirst;
  };
  // A full page is 12 rows of 4, so pages start at 1, 49 and 97. PgDn adds 48: from 97 that gives
  // 145, which wraps to 1. Single steps can change the page as well: Up from 97 gives 93, on the
  // page that starts at 49.
  const Case cases[] = {
      {"<PgDn><Enter>", 49, 49},
      {"<PgDn><PgDn><Enter>", 97, 97},
      {"<PgDn><PgDn><PgDn><Enter>", 1, 1},
      {"<End><Enter>", 100, 97},
      {"<End><Home><Enter>", 1, 1},
      {"<Left><Enter>", 100, 97},
      {"<End><Right><Enter>", 1, 1},
      {"<PgUp><Enter>", 100, 97},  // 1 - 48 wraps to the last entry
      {"<PgDn><PgUp><Enter>", 1, 1},
      {"<PgDn><Left><Enter>", 48, 1},
      {"<PgDn><Up><Enter>", 45, 1},
      {"<PgDn><PgDn><Up><Enter>", 93, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine tm(c.keys);
    ASSERT_EQ(Pick(tm, 100).result, c.expected);
    // The last entry shown is 48, 96 or 100. The page at 97 has four names, and its other 44 cells
    // must be blank.
    ExpectPage(tm, c.pageFirst, 100 < c.pageFirst + 47 ? 100 : c.pageFirst + 47, 48);
    ExpectHighlighted(tm, c.expected - c.pageFirst);
    EXPECT_EQ(tm.Text(10, 20, 1), "\xC0");  // the frame keeps its full height on every page
    EXPECT_EQ(tm.Text(10, 6, 61).substr(54), "#100   ");
  }
}

TEST(FilePickerTest, KeysThatEndThePicker) {
  struct Case {
    const char* keys;
    int16_t result;
    uint8_t lastKey;
  };
  // Enter returns the entry number and Esc -2. The other keys here return -1 and are left in
  // LastKey for the caller to act on; F7 arrives there as KeyNone.
  const Case cases[] = {
      {"<Esc>", -2, KeyEsc},           {"<F1>", -1, KeyF1},   {"R", -1, 'R'},
      {"<Right><Enter>", 2, KeyEnter}, {"<F7>", -1, KeyNone}, {"<Tab>", -1, KeyTab},
      {"<BS>", -1, KeyBackspace},      {"<Del>", -1, KeyDel}, {"\\", -1, '\\'},
  };
  for (const Case& c : cases) {
    TestMachine tm(c.keys);
    const Outcome outcome = Pick(tm, 5);
    // Without this check, a key the picker ignored would go unnoticed as the cause: the script
    // would run out and the result would stay 0.
    EXPECT_EQ(outcome.exit, -1) << c.keys;
    EXPECT_EQ(outcome.result, c.result) << c.keys;
    EXPECT_EQ(LastKey, c.lastKey) << c.keys;
  }
}

TEST(FilePickerTest, AnEmptyListReturnsAtOnceDrawingNothing) {
  for (int16_t count : {0, -1}) {
    TestMachine tm("x");
    int16_t result = 0;
    uint8_t lastKeyAfter = 0;
    uint8_t next = 0;
    // The list holds three real names, so the early return must come from the count and not from
    // an empty list.
    const List list = Numbered(3);
    tm.Run([&] {
      // 99 is a marker: finding it unchanged afterwards shows that the picker did not touch
      // LastKey.
      LastKey = 99;
      result = PickName(list, count, "T");
      lastKeyAfter = LastKey;
      GetKey(next);  // the key is still there: the picker read none
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(lastKeyAfter, 99);
    EXPECT_EQ(next, 'x');
    for (int row = 0; row < 25; ++row) EXPECT_EQ(tm.Row(row), std::string(80, ' ')) << row;
  }
}

TEST(FilePickerTest, TitleCutToFiftyFourAndTheCountOfAFullList) {
  TestMachine tm("<Esc>");
  const std::string title =
      "C:\\A\\VERY\\LONG\\PATH\\THAT\\GOES\\ON\\AND\\ON\\FOR\\EVER\\AND\\EVER\\*.KD?";
  // Guards the test itself: a title of 54 characters or fewer would pass without any cut.
  ASSERT_GT(title.size(), 54u);
  ASSERT_EQ(Pick(tm, 200, title).result, -2);
  EXPECT_EQ(tm.Text(10, 6, 61), title.substr(0, 54) + "#200   ");
  // Column 71 lies just past the 61-cell title row, so the overlong title must not have reached
  // it.
  EXPECT_EQ(tm.Text(71, 6, 1), " ");
}

TEST(FilePickerTest, LongNamesFillTheWholeField) {
  List list{};
  const std::string name = "LONGNAME.KDF";
  list[0] = 12;
  for (std::size_t c = 0; c < name.size(); ++c) list[1 + c] = static_cast<uint8_t>(name[c]);
  // The second entry starts at byte 13, directly after the first one's length byte and 12
  // characters; a full-length name leaves no spare byte between them.
  list[13] = 2;
  list[14] = 'A';
  list[15] = '\\';
  TestMachine tm("<Enter>");
  int16_t result = 0;
  tm.Run([&] { result = PickName(list, 2, "T"); });
  EXPECT_EQ(result, 1);
  // The 27 cells are the 12-character name, the three-cell gap, and the second field of "A\" with
  // ten blanks. The long name must neither be cut nor run into its neighbour.
  EXPECT_EQ(tm.Text(12, 8, 27), name + "   A\\" + std::string(10, ' '));
}

}  // namespace
}  // namespace fenro
