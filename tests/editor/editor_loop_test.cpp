#include "editor/editor_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editor_screen.h"
#include "editor/editor_screens.h"
#include "editor/glyph_helpers.h"
#include "editor/work_glyph.h"
#include "font/the_font.h"
#include "fontfile/font_file.h"
#include "screen/keys.h"
#include "support/memory_drive.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::DotSet;
using testing::DotsOf;
using testing::kEnterEditor;
using testing::Repeat;
using testing::TestMachine;

constexpr int kRanOut = 3;

// Runs the whole program with the keys typed after the editor has started; the machine is kept
// for reading the screen.
std::unique_ptr<TestMachine> RunEditor(const std::string& keys, int expectedExit = kRanOut) {
  auto m = std::make_unique<TestMachine>(kEnterEditor + keys);
  EXPECT_EQ(m->RunProgram(), expectedExit) << keys;
  return m;
}

Glyph FullGlyph() {
  Glyph full;
  full.fill(0xFF);
  return full;
}

TEST(EditorLoopTest, TableKeysWalkTheCodesAndStopAtTheEnds) {
  struct Case {
    std::string keys;
    int code;
  };
  const Case cases[] = {
      {"", 1},
      {"<Right>", 2},
      {"<Left>", 0},
      {"<Left><Left>", 0},
      {"<Up>", 0},
      {"<Down>", 17},
      {"<C-D>", 2},                        // Ctrl-D is Right
      {"<C-K>", 0},                        // Ctrl-K is Left
      {Repeat("<Right>", 4) + "<Up>", 0},  // up from 5
      {Repeat("<Down>", 15), 241},
      {Repeat("<Down>", 16), 255},
      {Repeat("<Down>", 15) + Repeat("<Right>", 9) + "<Down>", 255},  // down from 250
      {Repeat("<Down>", 16) + "<Right><Down>", 255},
      {Repeat("<Down>", 16) + "<Up>", 239},
      {"<Home><PgDn><End><PgUp>", 1},  // the diagonals have no table meaning
      {"<Tab><Right><Down><Tab>", 1},  // in grid mode the arrows move the grid cursor
  };
  for (const Case& c : cases) {
    RunEditor(c.keys);
    EXPECT_EQ(CurrentCode, c.code) << c.keys;
  }
}

TEST(EditorLoopTest, TabAndRightInTableModeStoreTheOthersDrop) {
  struct Case {
    std::string keys;
    int code;      // the glyph to look at
    bool changed;  // whether the flipped top-left dot reached the font
  };
  const Case cases[] = {
      {"<Tab><Space><Tab>", 1, true},
      {"<Tab><Space><Tab><Left>", 1, true},
      {"<Space><Right>", 1, true},  // the first Space acts on the top-left cell
      {"<Space><Left>", 1, false},
      {"<Space><Left>", 0, false},
      {"<Space><Up>", 1, false},
      {"<Space><Down>", 1, false},
      {"<Space><Down>", 17, false},
      {"<Tab><Space>U<Tab>", 1, false},
      {"<Tab><Space><F1>a<Tab>", 1, false},
      {"<Tab><Space><F1>Q<Tab>", 1, false},  // Q closes the help and does not quit
      {"<Tab><Space>QN<Tab>", 1, false},
      {"<Tab><Space>Q<Esc><Tab>", 1, false},
      {"<Tab><Space>", 1, false},  // still only in WorkGlyph
      {"<Tab><Enter><Tab>", 1, true},
      {"<C-I><Space><C-I>", 1, true},  // Ctrl-I is Tab
      {"<C-Right><Space><C-Right>", 1, true},
      {Repeat("<Down>", 16) + "<Space><Right>", 255, true},  // Right at 255 still stores
  };
  for (const Case& c : cases) {
    RunEditor(c.keys);
    const DotSet expected = c.changed ? DotSet{{1, 1}} : DotSet{};
    EXPECT_EQ(DotsOf(TheFont[static_cast<std::size_t>(c.code)]), expected)
        << c.keys << " glyph " << c.code;
  }
}

TEST(EditorLoopTest, GridCursorMovesAndStopsAtTheEdges) {
  struct Case {
    std::string keys;
    int row, column;  // where the dot is flipped
  };
  const Case cases[] = {
      {"", 1, 1},
      {"<Home><Left><Up>", 1, 1},
      {"<End>", 2, 1},  // at the left edge End still moves down
      {"<Down><Home>", 1, 1},
      {"<Down><Left><Home>", 1, 1},
      {"<Right><Home>", 1, 1},  // at the top edge Home still moves left
      {"<PgDn>", 2, 2},
      {"<PgDn><PgUp>", 1, 3},
      {"<Right><Right><Down>", 2, 3},
      {Repeat("<Right>", 30), 1, 24},
      {Repeat("<Down>", 20), 16, 1},
      {Repeat("<PgDn>", 30), 16, 24},
      {Repeat("<PgDn>", 30) + "<PgUp>", 15, 24},  // at the right edge PgUp still moves up
      {Repeat("<PgDn>", 30) + "<End>", 16, 23},
      {Repeat("<Right>", 30) + "<PgUp><Up>", 1, 24},
  };
  for (const Case& c : cases) {
    RunEditor("<Tab>" + c.keys + "<Space><Tab>");
    EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{c.row, c.column}})) << c.keys;
  }
}

TEST(EditorLoopTest, DiagonalsInTableModeMoveTheGridCursorUnseen) {
  auto m = RunEditor("<PgDn><PgDn><Space><Right>");
  EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{3, 3}}));
  EXPECT_EQ(m->Text(3, 7, 3), "   ");  // no marker drawn in table mode
}

TEST(EditorLoopTest, MarkerFollowsTheCursorAndShowsTheDotItLeaves) {
  auto m = RunEditor("<Tab><Space>");
  // The flipped dot is under the marker.
  EXPECT_EQ(m->Text(3, 7, 2), "\xB1 ");
  m = RunEditor("<Tab><Space><Right>");
  EXPECT_EQ(m->Text(3, 7, 2), "\xDB\xB1");
  EXPECT_EQ(m->machine().CursorColumn(), 4);
  EXPECT_EQ(m->machine().CursorRow(), 7);
  m = RunEditor("<Tab><Right><Down><Left>");
  EXPECT_EQ(m->Text(3, 7, 2), "  ");
  EXPECT_EQ(m->Text(3, 8, 2), "\xB1 ");
}

TEST(EditorLoopTest, GlyphCommandsWorkOnWorkGlyphAndRedrawTheGrid) {
  auto m = RunEditor("<Tab>r");
  for (int row = 7; row <= 22; ++row) {
    std::string expected(24, '\xDB');
    if (row == 7) expected[0] = '\xB1';  // the marker
    EXPECT_EQ(m->Text(3, row, 24), expected) << "row " << row;
  }
  // After Reverse, Erase leaves nothing; Mirror and Pivot move a single dot.
  struct Case {
    std::string keys;
    DotSet dots;
  };
  const Case cases[] = {
      {"R<Tab>", DotsOf(FullGlyph())},
      {"RE<Tab>", {}},
      {"<Space>M<Tab>", {{1, 24}}},
      {"<Space>m<Tab>", {{1, 24}}},
      {"<Space>P<Tab>", {{1, 24}}},
      {"<Space>PP<Tab>", {}},                    // the second turn drops column 24
      {"<Right><Space><Left>D<Tab>", {{1, 1}}},  // Del at column 1 pulls column 2 left
      {"<Space>I<Tab>", {{1, 2}}},
      {"<Space>i<Right>i<Tab>", {{1, 3}}},
      {"<Space>U<Tab>", {}},
  };
  for (const Case& c : cases) {
    RunEditor("<Tab>" + c.keys);
    EXPECT_EQ(DotsOf(TheFont[1]), c.dots) << c.keys;
  }
}

TEST(EditorLoopTest, DelAndInsRedrawOnlyTheCursorRow) {
  // In table mode PgDn moves the grid cursor and Space flips a dot without drawing it; Ins on
  // row 1 then redraws row 1 only, while Mirror redraws the whole grid.
  auto m = RunEditor("<PgDn><Space><Home>I");
  EXPECT_EQ(DotsOf(WorkGlyph), (DotSet{{2, 2}}));
  EXPECT_EQ(m->Text(4, 8, 1), " ");
  m = RunEditor("<PgDn><Space><Home>M");
  EXPECT_EQ(m->Text(25, 8, 1), "\xDB");
}

TEST(EditorLoopTest, CopyTakesATypedCharactersPattern) {
  // Glyph 65 ("A") fully set, then copied to 66.
  const std::string makeA = Repeat("<Down>", 4) + "R<Right>";
  auto m = RunEditor(makeA + "C<Dump>A<Dump><Tab>");
  EXPECT_EQ(TheFont[65], FullGlyph());
  EXPECT_EQ(TheFont[66], FullGlyph());
  EXPECT_EQ(CurrentCode, 66);

  // The prompt in the command bar while the key is awaited.
  auto dumps = m->Dumps();
  ASSERT_GE(dumps.size(), 2u);
  auto lines = testing::DumpLines(dumps[0]);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[2],
            "│          COPY: TYPE CHARACTER >                                              │");
  // After the copy: the grid shows A's pattern, the bar is back, the status still names 66.
  lines = testing::DumpLines(dumps[1]);
  EXPECT_EQ(lines[2], testing::StartScreen()[2]);
  EXPECT_EQ(lines[5].substr(0, 27), "    Char [ B ] Ascii [ 66] ");

  RunEditor(makeA + "CA");
  EXPECT_EQ(TheFont[66], Glyph{});  // nothing stored yet
  EXPECT_EQ(WorkGlyph, FullGlyph());
  RunEditor(makeA + "CAU<Tab>");
  EXPECT_EQ(TheFont[66], Glyph{});  // Undo brings back 66's own glyph
  RunEditor(makeA + "Ca<Tab>");
  EXPECT_EQ(TheFont[66], Glyph{});  // "a" is code 97, blank
}

TEST(EditorLoopTest, CopyingQDoesNotQuit) {
  for (const char* keys : {"CQYN", "CqYN", "C<Char 81>YN"}) {
    RunEditor(keys, kRanOut);
  }
}

TEST(EditorLoopTest, CopyWithAnExtendedKeyCopiesCodeZeroAndTheScanCodeIsAKey) {
  // Glyph 0 gets the top-left dot; then Copy with Down: glyph 0 is copied and the scan code of
  // Down (80, "P") pivots the copy.
  const std::string makeZero = "<Left><Tab><Space><Tab><Right>";
  RunEditor(makeZero + "C<Down><Tab>");
  EXPECT_EQ(DotsOf(TheFont[0]), (DotSet{{1, 1}}));
  EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{1, 24}}));
  // Right's scan code 77 is "M": the copy is mirrored.
  RunEditor(makeZero + "C<Right><Tab>");
  EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{1, 24}}));
  // F1's scan code 59 is ";", which does nothing.
  RunEditor(makeZero + "C<F1><Tab>");
  EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{1, 1}}));
}

TEST(EditorLoopTest, HelpAndQuitRedrawTheWholeScreen) {
  auto m = RunEditor("<Tab><Right><Space><F1>Q");
  // Back on the editor screen, cursor home, marker not drawn until the next key.
  EXPECT_EQ(CursorX, 4);
  EXPECT_EQ(CursorY, 8);
  // The cursor step after Help drew the marker; the flipped dot was dropped.
  EXPECT_EQ(m->Text(3, 7, 3), "\xB1  ");
  EXPECT_EQ(m->Text(36, 5, 37), "      <<     ASCII TABLE     >>      ");
  EXPECT_FALSE(TableMode);

  m = RunEditor("QN");
  auto dumps = m->Dumps();
  EXPECT_EQ(testing::DumpLines(dumps.back()), testing::StartScreen());
  m = RunEditor("Q<Esc>");
  EXPECT_EQ(testing::DumpLines(m->Dumps().back()), testing::StartScreen());
}

TEST(EditorLoopTest, QuitAsksTwiceAndEnds) {
  auto m = RunEditor("<Tab><Space>Q<Dump>Y<Dump>N", 0);
  EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{1, 1}}));  // stored before "Save Font ?"
  auto dumps = m->Dumps();
  ASSERT_GE(dumps.size(), 2u);
  auto first = testing::DumpLines(dumps[0]);
  auto second = testing::DumpLines(dumps[1]);
  ASSERT_EQ(first.size(), 25u);
  ASSERT_EQ(second.size(), 25u);
  EXPECT_NE(first[10].find("  EXIT  Editor ? "), std::string::npos);
  EXPECT_NE(second[10].find("  Save Font ?"), std::string::npos);
  // The second question stands on a freshly drawn screen: the first bar is gone.
  EXPECT_EQ(second[10].find("EXIT"), std::string::npos);
  // The screen is cleared at the end.
  for (int row = 0; row < 25; ++row) EXPECT_EQ(m->Row(row), std::string(80, ' ')) << row;

  RunEditor("qyn", 0);
  RunEditor("Q<Enter>N", 0);
}

// A Save at Quit that fails (here a read-only file) must not end the program and lose the font:
// after the message the editor is back with the font and the glyph as they were, so the user can
// save elsewhere. A Save abandoned at its prompt still ends the program.
TEST(EditorLoopTest, FailedSaveAtQuitReturnsToTheEditor) {
  TestMachine m(kEnterEditor + "<Tab><Space>QYYlocked<Enter><Esc><Dump>QYYother<Enter>");
  pc::MemoryHostFolder& folder = testing::AttachMemoryDrive(m);
  folder.AddFile("LOCKED.KDF", "old", 0444);
  EXPECT_EQ(m.RunProgram(), 0);
  auto dumps = m.Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const auto editor = testing::DumpLines(dumps[0]);
  ASSERT_EQ(editor.size(), 25u);
  EXPECT_NE(editor[5].find("ASCII TABLE"), std::string::npos) << "not the editor screen";
  EXPECT_NE(editor[7].find("\u2588"), std::string::npos);  // the dot set before the Quit
  EXPECT_EQ(folder.Contents("LOCKED.KDF"), "old");
  // The second Save wrote the whole font, the changed glyph in it.
  const std::optional<std::string> saved = folder.Contents("OTHER.KDF");
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 12288u);
  EXPECT_EQ(static_cast<uint8_t>((*saved)[48]), 0x80);

  TestMachine abandoned(kEnterEditor + "<Tab><Space>QYY<Esc><Esc>");
  testing::AttachMemoryDrive(abandoned);
  EXPECT_EQ(abandoned.RunProgram(), 0);
}

// Get replaces the font: unsaved work is offered to Save first with Quit's question, and only
// then. ROMAN.KDF on the drive has every dot of glyph 1 set and nothing else.
class GetAsksFirstTest : public ::testing::Test {
 protected:
  std::unique_ptr<TestMachine> Run(const std::string& keys) {
    auto m = std::make_unique<TestMachine>(kEnterEditor + keys);
    folder_ = &testing::AttachMemoryDrive(*m);
    std::string roman(12288, '\0');
    for (int i = 48; i < 96; ++i) roman[static_cast<std::size_t>(i)] = '\xFF';
    folder_->AddFile("ROMAN.KDF", roman);
    folder_->AddFile("LOCKED.KDF", "old", 0444);
    EXPECT_EQ(m->RunProgram(), kRanOut) << keys;
    return m;
  }

  // Whether the first dump of the run shows the question.
  static bool Asked(const TestMachine& m) {
    auto dumps = m.Dumps();
    EXPECT_GE(dumps.size(), 2u);
    const auto screen = testing::DumpLines(dumps.front());
    EXPECT_EQ(screen.size(), 25u);
    return screen.size() == 25u && screen[10].find("  Save Font ?") != std::string::npos;
  }

  pc::MemoryHostFolder* folder_ = nullptr;
};

TEST_F(GetAsksFirstTest, UnsavedWorkIsOfferedToSaveAndAnyAnswerButYesGetsOn) {
  struct Case {
    std::string change;  // keys that leave work unsaved
    std::string answer;
  };
  const Case cases[] = {
      {"<Tab><Space><Tab>", "N"},  // a change stored in the font
      {"<Tab><Space><Tab>", "n"},
      {"<Tab><Space><Tab>", "<Esc>"},  // Esc is No, as at Quit's question
      {"<Tab><Space><Tab>", "<Right><Enter>"},
      {"<Tab><Space>", "N"},                       // a change pending on the grid
      {"R", "N"},                                  // pending in table mode
      {"Groman.kdf<Enter><Right>C<Char 1>", "N"},  // a copy not yet stored
  };
  for (const Case& c : cases) {
    auto m = Run(c.change + "G<Dump>" + c.answer + "roman.kdf<Enter>");
    EXPECT_TRUE(Asked(*m)) << c.change << c.answer;
    EXPECT_EQ(FontName, "ROMAN.KDF") << c.change << c.answer;
    EXPECT_EQ(TheFont[1], FullGlyph()) << c.change << c.answer;
    EXPECT_EQ(TheFont[0], Glyph{}) << c.change << c.answer;
  }
}

TEST_F(GetAsksFirstTest, YesSavesTheWorkPendingGlyphIncludedAndThenGets) {
  for (const char* answer : {"Y", "y", "<Enter>"}) {
    auto m = Run("<Tab><Space><Tab><Right><Tab><Space>G<Dump>" + std::string(answer) +
                 "mine<Enter>roman.kdf<Enter>");
    EXPECT_TRUE(Asked(*m)) << answer;
    const std::optional<std::string> saved = folder_->Contents("MINE.KDF");
    ASSERT_TRUE(saved.has_value()) << answer;
    ASSERT_EQ(saved->size(), 12288u);
    EXPECT_EQ(static_cast<uint8_t>((*saved)[48]), 0x80) << "the stored dot of glyph 1";
    EXPECT_EQ(static_cast<uint8_t>((*saved)[96]), 0x80) << "the pending dot of glyph 2";
    EXPECT_EQ(FontName, "ROMAN.KDF") << answer;
    EXPECT_EQ(TheFont[1], FullGlyph()) << answer;
    EXPECT_EQ(TheFont[2], Glyph{}) << answer;
  }
}

// A Save that writes nothing keeps the work: the editor goes on with it and Get does not run.
TEST_F(GetAsksFirstTest, AFailedOrAbandonedSaveKeepsTheWork) {
  for (const char* save : {"locked<Enter><Esc>", "<Esc><Esc><Esc>"}) {
    auto m = Run(std::string("<Tab><Space>GY") + save + "<Dump>");
    EXPECT_EQ(folder_->Contents("LOCKED.KDF"), "old");
    EXPECT_EQ(DotsOf(TheFont[1]), (DotSet{{1, 1}})) << save;
    EXPECT_EQ(DotsOf(WorkGlyph), (DotSet{{1, 1}})) << save;
    const auto screen = testing::DumpLines(m->Dumps().back());
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_NE(screen[5].find("ASCII TABLE"), std::string::npos) << save << ": not the editor";
    EXPECT_EQ(screen[2], testing::StartScreen()[2]) << save << ": the command bar";
  }
  // Asked again at the next G, and N then drops the work.
  auto again = Run("<Tab><Space>GY<Esc><Esc><Esc>G<Dump>N<Esc>");
  EXPECT_TRUE(Asked(*again));
  EXPECT_EQ(TheFont[1], Glyph{});
}

TEST_F(GetAsksFirstTest, NoQuestionWithoutUnsavedWork) {
  const std::string cases[] = {
      "",                                         // right after start-up
      "<Tab><Space><Space>",                      // a dot flipped back
      "<Tab><Space><Tab><Tab><Space><Tab>",       // a change stored and undone
      "<Tab><Space><Tab>Snew<Enter>",             // after a Save
      "<Tab><Space>Snew<Enter>",                  // the Save dropped the pending dot
      "Groman.kdf<Enter>",                        // after a Get
      "<Tab><Space><Tab>GNroman.kdf<Enter>",      // after a Get that dropped work
      "Gnone<Enter><Esc>",                        // after a Get that found no file
      "Groman.kdf<Enter><Right>C<Char 1><Left>",  // a copy dropped by Left
  };
  for (const std::string& keys : cases) {
    auto m = Run(keys + "G<Dump><Esc>");
    auto dumps = m->Dumps();
    ASSERT_GE(dumps.size(), 2u) << keys;
    const auto screen = testing::DumpLines(dumps[dumps.size() - 2]);
    ASSERT_EQ(screen.size(), 25u) << keys;
    EXPECT_EQ(screen[10].find("Save Font"), std::string::npos) << keys;
    EXPECT_NE(screen[2].find("Enter Name of font ? "), std::string::npos) << keys;
    EXPECT_EQ(TheFont[1], Glyph{}) << keys;  // Esc in the listing: a blank font, as ever
  }
}

}  // namespace
}  // namespace fenro
