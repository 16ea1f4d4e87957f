// A pointer types the keys a hand would type: each case builds a screen with keys, lets the
// mapping turn pointer events into keys, and checks those keys, and that the screen and the font
// they leave are those the same keys typed on the keyboard leave.
#include "host/pointer/pointer_typing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editor/editor_screens.h"
#include "editor/work_glyph.h"
#include "font/the_font.h"
#include "pc/front_end.h"
#include "support/memory_drive.h"
#include "support/test_machine.h"

namespace host {
namespace {

using Action = PointerEvent::Action;
using fenro::testing::kEnterEditor;
using fenro::testing::Repeat;
using fenro::testing::TestMachine;

// Plays a key script, then types what the pointer did until the mapping has nothing left; the
// run then ends as a key script's end does.
class PointerFrontEnd : public pc::FrontEnd {
 public:
  // All events are handed over before the program runs, so the mapping has to keep them and can
  // only work out their meaning later, from the screen it is shown in WaitForKey.
  PointerFrontEnd(const std::string& setup, const std::vector<PointerEvent>& events) {
    std::string error;
    EXPECT_TRUE(ParseKeyScript(setup, setup_, error)) << error;
    for (const PointerEvent& event : events) pointer_.Take(event);
  }
  // Setup keys go in one per call, and the pointer gets its turn only when they are used up, so
  // its events meet the screen that the whole setup built.
  void WaitForKey(pc::Machine& machine) override {
    if (next_ < setup_.events.size()) {
      Push(machine, setup_.events[next_++]);
      return;
    }
    // An event may yield no keys, such as a click on nothing, so an empty answer means asking
    // again while the mapping is busy. As soon as there are keys the method returns, because the
    // program must act on them before the next screen is read.
    while (pointer_.Busy()) {
      const std::vector<ScriptEvent> keys = pointer_.NextKeys(TextScreen::Of(machine));
      for (const ScriptEvent& key : keys) Push(machine, key);
      // Only keys from the pointer are recorded, so the test can compare them with the expected
      // script without the setup in front.
      typed.insert(typed.end(), keys.begin(), keys.end());
      if (!keys.empty()) return;
    }
    // With no key left to give, the exception ends the program's run instead of returning to a
    // program that still waits for a key.
    throw pc::ProgramExit{kScriptRanOutExitCode};
  }
  // Pauses of the program take no time here.
  void Sleep(pc::Machine&, int) override {}

  std::vector<ScriptEvent> typed;

 private:
  // Each kind other than Extended is pushed as a plain key by its value. A setup should therefore
  // hold only characters and extended keys: a <Break> or <Dump> would arrive as key 0.
  static void Push(pc::Machine& machine, const ScriptEvent& key) {
    if (key.kind == ScriptEvent::Kind::Extended) {
      machine.PushExtendedKey(key.value);
    } else {
      machine.PushKey(key.value);
    }
  }
  KeyScript setup_;
  std::size_t next_ = 0;
  PointerTyping pointer_;
};

// What a run leaves: every cell with its attribute, the cursor, the font and the glyph under edit.
struct Outcome {
  // One string per screen row, with the character and the attribute of each cell side by side, so
  // a difference in colour alone also counts.
  std::vector<std::string> rows;
  int cursorColumn = 0;
  int cursorRow = 0;
  fenro::Font font;
  fenro::Glyph work;
  // The defaulted comparison covers every member, so a field added here is compared without
  // further work, provided OutcomeOf fills it.
  bool operator==(const Outcome&) const = default;
};

// The screen and cursor come from the machine passed in, but the font and the glyph come from the
// globals TheFont and WorkGlyph. Call this right after the run in question, before another run
// changes them.
Outcome OutcomeOf(TestMachine& m) {
  Outcome outcome;
  for (int row = 0; row < pc::kTextRows; ++row) {
    std::string cells;
    for (int column = 0; column < pc::kTextColumns; ++column) {
      cells.push_back(static_cast<char>(m.machine().TextChar(column, row)));
      cells.push_back(static_cast<char>(m.machine().TextAttr(column, row)));
    }
    outcome.rows.push_back(cells);
  }
  outcome.cursorColumn = m.machine().CursorColumn();
  outcome.cursorRow = m.machine().CursorRow();
  outcome.font = fenro::TheFont;
  outcome.work = fenro::WorkGlyph;
  return outcome;
}

// Six font files on drive C:, A.KDF to F.KDF, each with its own first glyph.
void SixFonts(TestMachine& m) {
  pc::MemoryHostFolder& folder = fenro::testing::AttachMemoryDrive(m);
  for (char name = 'A'; name <= 'F'; ++name) {
    // The files are all zeros except for byte 48, which holds the file's letter. Taking the wrong
    // name from the listing therefore leaves a different font behind and shows in the Outcome.
    std::string font(12288, '\0');
    font[48] = name;
    folder.AddFile(std::string(1, name) + ".KDF", font);
  }
}

struct Case {
  const char* name;
  std::string setup;  // keys typed first, from the title screen on
  std::vector<PointerEvent> events;
  std::string keys;  // what the pointer is to type, as a key script
  // Set for the cases that need the six font files; the drive is then attached to both machines
  // before they run.
  bool files = false;
};

// A failing case is named by its words, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Column comes first, then row, both counted in screen cells from 0.
PointerEvent Press(int column, int row) {
  return {Action::Press, column, row};
}
PointerEvent Move(int column, int row) {
  return {Action::Move, column, row};
}
PointerEvent Release(int column, int row) {
  return {Action::Release, column, row};
}

// Dots of the editing grid as screen cells: the grid's top-left dot is at column 3, row 7.
PointerEvent PressDot(int column, int row) {
  // Dot (6, 4) is cell (9, 11). Dots past the edge are allowed: a case drags to column 25 to leave
  // the grid on the right.
  return Press(3 + column, 7 + row);
}
PointerEvent MoveDot(int column, int row) {
  return Move(3 + column, 7 + row);
}
PointerEvent ReleaseDot(int column, int row) {
  return Release(3 + column, 7 + row);
}
// A code of the character table as a screen cell.
PointerEvent PressCode(int code) {
  // The table has sixteen codes to a row, two columns apart. Code 65 is in row 4 at place 1, which
  // gives cell (43, 11).
  return Press(41 + 2 * (code % 16), 7 + code / 16);
}

// In the grid <PgDn> steps diagonally, one right and one down. Dot (6, 4) from (0, 0) thus takes
// four <PgDn> to reach (4, 4), two <Right> and a <Space>. In the table the walk starts at code 1:
// code 47 is row 2, place 15, so two <Down> and fourteen <Right>. In the drag over mixed dots, 0,
// 1 and 3 are set and the cursor is on 3. The press clears dot 1, which makes "clear" the aim of
// the stroke; dot 2 is clear already, 3 is flipped and 4 is only walked over.
const Case kCases[] = {
    {"a press on a dot from the table goes to the grid, walks there and flips it",
     kEnterEditor,
     {PressDot(6, 4), ReleaseDot(6, 4)},
     "<Tab>" + Repeat("<PgDn>", 4) + "<Right><Right><Space>"},
    {"a press on the dot under the cursor flips it",
     kEnterEditor + "<Tab><Right>",
     {PressDot(1, 0), ReleaseDot(1, 0)},
     "<Space>"},
    {"a drag along a row paints every dot it crosses, however far it jumped",
     kEnterEditor + "<Tab>",
     {PressDot(2, 3), MoveDot(8, 3), ReleaseDot(8, 3)},
     "<PgDn><PgDn><Down><Space>" + Repeat("<Right><Space>", 6)},
    {"a diagonal drag from under the cursor learns what the first dot became",
     kEnterEditor + "<Tab>",
     {PressDot(0, 0), MoveDot(1, 1), MoveDot(3, 3), ReleaseDot(3, 3)},
     "<Space>" + Repeat("<PgDn><Space>", 3)},
    {"a drag sets the dots to what the first became, flipping only those that differ",
     kEnterEditor + "<Tab><Space><Right><Space><Right><Right><Space>",
     {PressDot(1, 0), MoveDot(4, 0), ReleaseDot(4, 0)},
     "<Left><Left><Space><Right><Right><Space><Right>"},
    {"a drag that leaves the grid and comes back paints only the dots inside",
     kEnterEditor + "<Tab>",
     {PressDot(22, 0), MoveDot(25, 0), MoveDot(22, 1), ReleaseDot(22, 1)},
     Repeat("<Right>", 22) + "<Space><Right><Space><Down><Space><Left><Space>"},
    {"a fast drag at a slant paints a line with no gaps",
     kEnterEditor + "<Tab>",
     {PressDot(0, 0), MoveDot(5, 2), ReleaseDot(5, 2)},
     "<Space><Right><Space><PgDn><Space><Right><Space><PgDn><Space><Right><Space>"},
    {"a drag begun in table mode goes to the grid first",
     kEnterEditor,
     {PressDot(1, 1), MoveDot(3, 1), ReleaseDot(3, 1)},
     "<Tab><PgDn><Space><Right><Space><Right><Space>"},
    {"a press elsewhere ends a stroke whose release was lost",
     kEnterEditor + "<Tab>",
     {PressDot(1, 0), Press(30, 15), MoveDot(3, 0)},
     "<Right><Space>"},
    {"a click on a code in table mode walks the table to it",
     kEnterEditor,
     {PressCode(65)},
     Repeat("<Down>", 4)},
    {"a click on a code in grid mode goes to the table first",
     kEnterEditor + "<Tab>",
     {PressCode(47)},
     "<Tab><Down><Down>" + Repeat("<Right>", 14)},
    {"a click on a code left of and above the current one",
     kEnterEditor + Repeat("<Down>", 5) + Repeat("<Right>", 6),
     {PressCode(18)},
     Repeat("<Up>", 4) + Repeat("<Left>", 5)},
    {"a click on a command word types its letter",
     kEnterEditor + "<Tab><Space>",
     {Press(45, 2)},
     "M"},
    {"a click on F1-HELP types F1", kEnterEditor, {Press(12, 24)}, "<F1>"},
    {"the wheel moves a row down in the table",
     kEnterEditor,
     {{Action::WheelDown, 50, 12}},
     "<Down>"},
    {"the wheel in grid mode goes to the table first",
     kEnterEditor + "<Tab><Down><Down>",
     {{Action::WheelUp, 10, 12}},
     "<Tab><Up>"},
    {"a click on a choice of the bar types its letter", kEnterEditor + "Q", {Press(42, 12)}, "N"},
    {"a click beside the choices of the bar does nothing",
     kEnterEditor + "Q",
     {PressDot(3, 3), Press(37, 12), PressCode(70)},
     ""},
    {"a click on a name of the listing walks there and takes it",
     "x",
     {Press(13, 9)},
     "<Down><Enter>",
     true},
    {"a click on a name along the first row of the listing",
     "x",
     {Press(42, 8)},
     "<Right><Right><Enter>",
     true},
    {"a click on a name up and to the left",
     "x" + Repeat("<Right>", 5),
     {Press(12, 8)},
     "<Up><Left><Enter>",
     true},
    {"a click on nothing does nothing",
     kEnterEditor,
     {Press(30, 15), Press(79, 3), Press(0, 24), Press(5, 0)},
     ""},
};

class PointerTypingTest : public ::testing::TestWithParam<Case> {};

// Runs each case twice, once with pointer events after the setup and once with the expected keys
// typed after it. Comparing the keys checks the mapping itself; comparing the outcomes checks that
// the expected keys and the pointer's have the same effect.
TEST_P(PointerTypingTest, TypesTheKeysAHandTypesAndEndsAsTheyDo) {
  const Case& c = GetParam();
  KeyScript expected;
  std::string error;
  // A mistake in the case's own key script stops the test here, before it could pass for a fault
  // of the mapping.
  ASSERT_TRUE(ParseKeyScript(c.keys, expected, error)) << error;

  TestMachine byPointer;
  if (c.files) SixFonts(byPointer);
  PointerFrontEnd front(c.setup, c.events);
  // The machine is given the address of front, which must therefore live until the run is over,
  // and it must be set before RunProgram asks for the first key.
  byPointer.machine().SetFrontEnd(&front);
  byPointer.RunProgram();
  // Copied now, because the second run works on the same global font and glyph.
  const Outcome pointed = OutcomeOf(byPointer);
  EXPECT_EQ(front.typed, expected.events);

  // Setup and expected keys form a single script, so this machine gets them all the way a keyboard
  // would send them.
  TestMachine byKeys(c.setup + c.keys);
  if (c.files) SixFonts(byKeys);
  byKeys.RunProgram();
  // Compared as a plain bool, so a failure prints this short message and not the raw contents of
  // two outcomes.
  EXPECT_TRUE(pointed == OutcomeOf(byKeys)) << "the screen or the font differ";
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, and
// the names must be unique. They are built from the case descriptions, so two descriptions that
// differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Cases, PointerTypingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             const char ch = *p;
                             if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                 (ch >= '0' && ch <= '9')) {
                               name += ch;
                             } else if (ch == ' ' && !name.empty() && name.back() != '_') {
                               // Blanks become single underscores and other signs are dropped: "a
                               // click on F1-HELP types F1" turns into
                               // "a_click_on_F1HELP_types_F1".
                               name += '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace host
