#include "dialogs/choice_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

const char kExitTitle[] = "  EXIT  Editor ? ";
const char kSaveTitle[] = "  Save Font ?";

int Choose(const std::string& keys, const std::string& title, const std::string& choices) {
  TestMachine m(keys);
  int result = -100;
  EXPECT_EQ(m.Run([&] { result = ChoiceBar(title, choices); }), -1) << "ran out of keys";
  return result;
}

TEST(ChoiceBarTest, KeysGiveTheirAnswers) {
  struct Case {
    const char* keys;
    int expected;
  };
  const Case cases[] = {
      {"y", 1},
      {"Y", 1},
      {"n", 2},
      {"N", 2},
      {"<Right>y", 1},  // a hot letter takes its answer whatever is highlighted
      {"<Enter>", 1},
      {"<Right><Enter>", 2},
      {"<Left><Enter>", 2},          // wraps to the last
      {"<Right><Right><Enter>", 1},  // and from the last to the first
      {"<Left><Left><Enter>", 1},
      {"<Esc>", 0},
      {"<Right><Esc>", 0},
      {"<C-D><Enter>", 2},                                         // Ctrl-D has the code of Right
      {"<C-K><Enter>", 2},                                         // Ctrl-K has the code of Left
      {"<Up><Down><Home><End><Tab><F1><F7>x7q<Space><Enter>", 1},  // keys of no meaning
      {"<Right><Up><Tab><Enter>", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Choose(c.keys, kExitTitle, "Yes No "), c.expected) << c.keys;
  }
}

TEST(ChoiceBarTest, WordsAndHotLettersComeFromTheChoicesString) {
  // Without the final blank only "Yes" is a choice.
  EXPECT_EQ(Choose("n<Enter>", kSaveTitle, "Yes No"), 1);
  EXPECT_EQ(Choose("<Right><Enter>", kSaveTitle, "Yes No"), 1);
  // A lower-case word cannot be chosen by its letter.
  EXPECT_EQ(Choose("n<Enter>", kSaveTitle, "Yes no "), 1);
  // The first of two words with the same letter wins.
  EXPECT_EQ(Choose("n", kSaveTitle, "No Nay Yes "), 1);
  EXPECT_EQ(Choose("y", kSaveTitle, "No Nay Yes "), 3);
  EXPECT_EQ(Choose("<Left><Enter>", kSaveTitle, "No Nay Yes "), 3);
}

TEST(ChoiceBarTest, LeavesLastKeyAlone) {
  TestMachine m("<Right>n");
  LastKey = 'Q';
  m.Run([] { ChoiceBar(kExitTitle, "Yes No "); });
  EXPECT_EQ(LastKey, 'Q');
}

struct Layout {
  const char* title;
  int boxLeft, boxRight, titleAt, yesAt, noAt;
};

// The bar on screen with "Yes" highlighted, for either title.
void ExpectBar(const TestMachine& m, const Layout& l, int highlighted) {
  const std::string title = l.title;
  int width = l.boxRight - l.boxLeft - 1;
  std::string top = "\xDA" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xBF";
  top.replace(static_cast<std::size_t>(l.titleAt - l.boxLeft), title.size() + 2, " " + title + " ");
  EXPECT_EQ(m.Text(l.boxLeft, 10, width + 2), top);
  EXPECT_EQ(m.Text(l.boxLeft, 14, width + 2),
            "\xC0" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xD9");
  // The small boxes: one blank either side of the word.
  EXPECT_EQ(m.Text(l.yesAt - 2, 11, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(m.Text(l.yesAt - 2, 12, 7), "\xB3 Yes \xB3");
  EXPECT_EQ(m.Text(l.yesAt - 2, 13, 7), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(m.Text(l.noAt - 2, 11, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(m.Text(l.noAt - 2, 12, 6), "\xB3 No \xB3");
  EXPECT_EQ(m.Text(l.noAt - 2, 13, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(m.Text(l.boxLeft - 1, 12, 1), " ");  // nothing outside the box
  EXPECT_EQ(m.Text(l.boxRight + 1, 12, 1), " ");

  for (int row = 10; row <= 14; ++row) {
    for (int column = l.boxLeft; column <= l.boxRight; ++column) {
      uint8_t expected = 0x70;
      bool inYes = row >= 11 && row <= 13 && column >= l.yesAt - 2 && column <= l.yesAt + 4;
      bool inNo = row >= 11 && row <= 13 && column >= l.noAt - 2 && column <= l.noAt + 3;
      if ((inYes && highlighted == 1) || (inNo && highlighted == 2)) expected = 0x07;
      if (row == 12 && (column == l.yesAt || column == l.noAt)) expected = 0x0F;
      ASSERT_EQ(m.Attr(column, row), expected) << "column " << column << " row " << row;
    }
  }
}

TEST(ChoiceBarTest, DrawsTheWorkedLayouts) {
  const Layout layouts[] = {{kExitTitle, 26, 54, 30, 32, 41}, {kSaveTitle, 28, 52, 32, 34, 43}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.title);
    TestMachine first("<Enter>");
    first.Run([&] { ChoiceBar(l.title, "Yes No "); });
    ExpectBar(first, l, 1);
    // The console cursor stands just left of the highlighted word.
    EXPECT_EQ(first.machine().CursorColumn(), l.yesAt - 1);
    EXPECT_EQ(first.machine().CursorRow(), 12);
    EXPECT_EQ(ScreenAttr, 0x0F);

    TestMachine second("<Right><Enter>");
    second.Run([&] { ChoiceBar(l.title, "Yes No "); });
    ExpectBar(second, l, 2);
    EXPECT_EQ(second.machine().CursorColumn(), l.noAt - 1);

    // A hot letter ends the choice without moving the highlight on the screen.
    TestMachine hot("n");
    hot.Run([&] { ChoiceBar(l.title, "Yes No "); });
    ExpectBar(hot, l, 1);
  }
}

TEST(ChoiceBarTest, OverlongTitleStillFitsOnTheScreen) {
  TestMachine m("<Esc>");
  int result = -1;
  m.Run([&] { result = ChoiceBar(std::string(120, 'T'), "Yes No "); });
  EXPECT_EQ(result, 0);
  // The question is cut so that the box spans columns 1..79 and nothing wraps into row 11.
  EXPECT_EQ(m.Text(0, 10, 1), " ");
  EXPECT_EQ(m.Text(1, 10, 6), "\xDA\xC4\xC4\xC4 T");
  EXPECT_EQ(m.Text(72, 10, 8), "T \xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(m.Text(0, 11, 2), " \xB3");
}

TEST(ChoiceBarTest, NoChoicesChoosesNothing) {
  EXPECT_EQ(Choose("y<Enter>", kSaveTitle, ""), 0);
  EXPECT_EQ(Choose("<Esc>", kSaveTitle, "NoBlank"), 0);
}

}  // namespace
}  // namespace fenro
