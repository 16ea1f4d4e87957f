/*
 * Runs PromptEdit with scripted keys on an emulated PC and checks the edited text, the key left in
 * LastKey, the screen row and the cursor. Two tables of cases cover what the first key does to the
 * default text and what later keys do; single tests cover scrolling, the length limit, overwrite
 * mode and the state left on return. A run gives -1 when the edit returned by itself and 3 when it
 * was still waiting as the script ran out. Scripts without a closing Enter or Esc use the latter
 * to look at the screen in the middle of an edit.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

struct EditResult {
  // -1 if PromptEdit returned, 3 if the keys ran out first.
  int exit = 0;
  std::string text;
  // The key that ended the edit, taken from the global LastKey.
  uint8_t lastKey = 0;
};

// Edits `text` behind `prompt` at console position (x, y) with the keys of `script`.
EditResult Edit(TestMachine& tm, const std::string& prompt, std::string text, int x = 1,
                int y = 5) {
  // `text` is this function's own copy: PromptEdit changes it in place through the lambda's
  // reference, and the caller's string stays as it was.
  EditResult result;
  result.exit = tm.Run([&] {
    ConsoleGoto(x, y);
    // A key held in LastKey counts as the first key of the edit, so it is emptied to let the
    // script supply that key.
    LastKey = KeyNone;
    PromptEdit(prompt, text);
  });
  result.text = text;
  result.lastKey = LastKey;
  return result;
}

struct FirstKeyCase {
  const char* name;
  const char* keys;
  // A hex code followed by a letter from A to F needs a literal of its own, as in the 1Eh case,
  // because \x takes in every hex digit after it. A C string also ends at a 0, so no case here can
  // expect one.
  const char* expected;
  uint8_t lastKey;
};

class FirstKeyRule : public ::testing::TestWithParam<FirstKeyCase> {};

TEST_P(FirstKeyRule, DecidesWhetherTheDefaultTextStays) {
  const FirstKeyCase& c = GetParam();
  TestMachine tm(c.keys);
  EditResult r = Edit(tm, "Name ? ", "ABC");
  // Also shows that the keys were enough: a lone Esc as first key has to end the edit without a
  // second one.
  EXPECT_EQ(r.exit, -1);
  EXPECT_EQ(r.text, std::string(c.expected));
  EXPECT_EQ(r.lastKey, c.lastKey);
}

// The default is ABC with the cursor before the A. Keys that move keep it: Right steps behind the
// A, so Z gives AZBC, and Tab would move eight but stops at the end, giving ABCZ. Typed
// characters, Backspace and F1 drop it first. F4 has the code 18h, which the editor takes as a
// character; Ctrl-PgUp (1Eh) is inserted too, but keeps the default.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, FirstKeyRule,
    ::testing::Values(FirstKeyCase{"LetterReplaces", "x<Enter>", "x", KeyEnter},
                      FirstKeyCase{"LetterThenMore", "xyz<Enter>", "xyz", KeyEnter},
                      FirstKeyCase{"EnterKeeps", "<Enter>", "ABC", KeyEnter},
                      FirstKeyCase{"EndKeepsAndGoesToTheEnd", "<End>Z<Enter>", "ABCZ", KeyEnter},
                      FirstKeyCase{"RightKeeps", "<Right>Z<Enter>", "AZBC", KeyEnter},
                      FirstKeyCase{"TabStopsAtTheEnd", "<Tab>Z<Enter>", "ABCZ", KeyEnter},
                      FirstKeyCase{"EscCancelsAtOnce", "<Esc>", "ABC", KeyEsc},
                      FirstKeyCase{"F4IsACharacter", "<F4><Enter>", "\x18", KeyEnter},
                      FirstKeyCase{"CtrlPgUpKeepsAndInserts", "<C-PgUp><Enter>",
                                   "\x1E"
                                   "ABC",
                                   KeyEnter},
                      FirstKeyCase{"BackspaceEmpties", "<BS><Enter>", "", KeyEnter},
                      FirstKeyCase{"F1Empties", "<F1><Enter>", "", KeyEnter},
                      FirstKeyCase{"CtrlDActsAsRight", "<C-D>Z<Enter>", "AZBC", KeyEnter}),
    [](const ::testing::TestParamInfo<FirstKeyCase>& info) { return info.param.name; });

struct EditCase {
  const char* name;
  const char* keys;
  const char* expected;
};

class EditKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditKeys, ChangeTheTextAsExpected) {
  const EditCase& c = GetParam();
  TestMachine tm(c.keys);
  // With no prompt the text starts in column 0, and its ten letters leave room for a move of eight
  // that stops short of the end.
  EditResult r = Edit(tm, "", "ABCDEFGHIJ");
  EXPECT_EQ(r.exit, -1);
  EXPECT_EQ(r.lastKey, KeyEnter);
  EXPECT_EQ(r.text, std::string(c.expected));
}

// Tab goes from 0 to 8, so Z lands behind H; Shift-Tab goes from 10 back to 2, behind B. Two
// Ctrl-Right stop at 10 and Ctrl-Left returns to 2. The Esc cases start with End because Esc as
// the first key would cancel at once; later it only empties the text. After F3 the next key is
// stored as a character, so those cases need one more Enter to finish.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditKeys,
    ::testing::Values(
        EditCase{"BackspaceAtStartDoesNothing", "<Home><BS><Enter>", "ABCDEFGHIJ"},
        EditCase{"LeftAtStartDoesNothing", "<Left>Z<Enter>", "ZABCDEFGHIJ"},
        EditCase{"BackspaceDeletesLeft", "<End><BS><BS><Enter>", "ABCDEFGH"},
        EditCase{"DelDeletesUnderCursor", "<Home><Del><Del><Enter>", "CDEFGHIJ"},
        EditCase{"DelAtEndDoesNothing", "<End><Del><Enter>", "ABCDEFGHIJ"},
        EditCase{"TabMovesEight", "<Tab>Z<Enter>", "ABCDEFGHZIJ"},
        EditCase{"BackTabMovesEightBack", "<End><S-Tab>Z<Enter>", "ABZCDEFGHIJ"},
        EditCase{"CtrlArrowsAreTabMoves", "<C-Right><C-Right><C-Left>Z<Enter>", "ABZCDEFGHIJ"},
        EditCase{"VerticalKeysNeverEndEditing", "<Up><Down><PgUp><PgDn><F2><F9>Q<Enter>",
                 "QABCDEFGHIJ"},
        EditCase{"InsShowsCursorOnly", "<Home><Ins>Q<Enter>", "QABCDEFGHIJ"},
        EditCase{"FirstEscEmptiesSecondKeysOn", "<End><Esc>NEW<Enter>", "NEW"},
        EditCase{"EnterAfterEscGivesEmpty", "<End><Esc><Enter>", ""},
        EditCase{"F3TakesEnterLiterally", "<End><F3><Enter><Enter>", "ABCDEFGHIJ\r"},
        EditCase{"F3TakesEscLiterally", "<End><F3><Esc><Enter>", "ABCDEFGHIJ\x1B"},
        EditCase{"F3TakesBackspaceLiterally", "<Home><F3><BS><Enter>", "\bABCDEFGHIJ"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(LineEditor, F3WithExtendedKeyInsertsZeroThenScanCodeCharacter) {
  // The inserted 0 cannot stand in the table's C strings, so this case has its own test.
  TestMachine tm("<F3><Up><Enter>");
  // F3 is the first key here, so ABC is dropped. Up arrives as 0 and scan code 72, the letter H,
  // and both are stored.
  EditResult r = Edit(tm, "", "ABC");
  // The length is given because a string built from the bare literal would stop at the 0.
  EXPECT_EQ(r.text, std::string("\0H", 2));
  EXPECT_EQ(r.lastKey, KeyEnter);
}

TEST(LineEditor, SecondEscCancelsAndRestoresTheDefault) {
  // End keeps the default and xy makes it ABCxy. The first Esc empties that, the second brings
  // back ABC as it was before the edit, not ABCxy.
  TestMachine tm("<End>xy<Esc><Esc>");
  EditResult r = Edit(tm, "Name ? ", "ABC");
  EXPECT_EQ(r.exit, -1);
  EXPECT_EQ(r.lastKey, KeyEsc);
  EXPECT_EQ(r.text, "ABC");
  // The screen keeps the emptied field; the restored text is not drawn.
  EXPECT_EQ(tm.Text(7, 4, 10), std::string(10, ' '));
}

TEST(LineEditor, KeyAlreadyInLastKeyIsTheFirstKey) {
  TestMachine tm("<Enter>");
  std::string text = "ABC";
  int exit = tm.Run([&] {
    ConsoleGoto(1, 5);
    // The script holds only Enter, so the q can come from nowhere else. Like a typed letter it
    // replaces the default. PromptEdit is called directly because Edit would empty LastKey.
    LastKey = 'q';
    PromptEdit("", text);
  });
  EXPECT_EQ(exit, -1);
  EXPECT_EQ(text, "q");
}

TEST(LineEditor, DrawsPromptAndDefaultAndReturnsCleanly) {
  TestMachine tm("<Enter>");
  // Marks column 78 of row 4, one past the last cell the field may blank.
  tm.machine().Poke(0xB800, 4 * 160 + 78 * 2, 'X');
  EditResult r = Edit(tm, "Name ? ", "ABC", 3, 5);
  ASSERT_EQ(r.exit, -1);
  // Prompt and text from column 2, filled with blanks to column 77; column 78 untouched.
  EXPECT_EQ(tm.Text(2, 4, 10), "Name ? ABC");
  // Prompt and text take 7 + 3 = 10 cells from column 2, so blanks run from column 12 over 66
  // cells to column 77.
  EXPECT_EQ(tm.Text(12, 4, 66), std::string(66, ' '));
  EXPECT_EQ(tm.Text(78, 4, 1), "X");
  // The caller gets the cursor hidden and the normal attribute back, whatever the editor used
  // while it ran.
  EXPECT_EQ(tm.machine().CursorShape(), HiddenCursor);
  EXPECT_EQ(ScreenAttr, NormalAttr);
}

// With c = 10 the field is 69 cells wide (columns 10..78).
TEST(LineEditor, ScrollsTheFieldWhenTheTextIsWiderThanTheRow) {
  std::string typed;
  for (int i = 0; i < 75; ++i) typed.push_back(static_cast<char>('A' + i % 26));
  TestMachine tm(typed);  // no Enter: the run stops waiting for the next key
  EditResult r = Edit(tm, "0123456789", "");
  // 3 means the editor was still waiting for a key, so the row shows the field as it is during
  // editing.
  ASSERT_EQ(r.exit, 3);
  // Characters 7..75 of the text are shown, and the cursor stands in column 79.
  EXPECT_EQ(tm.Text(10, 4, 69), typed.substr(6, 69));
  EXPECT_EQ(tm.machine().CursorColumn(), 79);
  EXPECT_EQ(tm.machine().CursorRow(), 4);
}

TEST(LineEditor, FieldFitsUntilTheCursorReachesColumn79) {
  // 69 characters fill columns 10 to 78 exactly, and the cursor behind the last one stands in 10 +
  // 69 = 79. This is the longest text that needs no scrolling.
  std::string typed(69, 'k');
  TestMachine tm(typed + "<Home><End>");
  EditResult r = Edit(tm, "0123456789", "");
  ASSERT_EQ(r.exit, 3);
  EXPECT_EQ(tm.Text(0, 4, 79), "0123456789" + typed);
  EXPECT_EQ(tm.machine().CursorColumn(), 79);
}

TEST(LineEditor, HomeScrollsBackToTheStart) {
  std::string typed;
  for (int i = 0; i < 100; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  TestMachine tm(typed + "<Home>");
  EditResult r = Edit(tm, "0123456789", "");
  ASSERT_EQ(r.exit, 3);
  // 100 characters had scrolled the field; Home has to redraw it from the first one as well as
  // move the cursor.
  EXPECT_EQ(tm.Text(10, 4, 69), typed.substr(0, 69));
  EXPECT_EQ(tm.machine().CursorColumn(), 10);
}

TEST(LineEditor, TextHoldsAtMost240Characters) {
  // Both cases open with a key that moves the cursor, since a Z as first key would replace the
  // whole text.
  std::string full(240, 'a');
  {
    // A character typed at the end of a full text is lost.
    TestMachine tm("<End>Z<Enter>");
    EXPECT_EQ(Edit(tm, "", full).text, full);
  }
  {
    // Typed in front, it pushes the last character off.
    std::string mixed = std::string(239, 'a') + "b";
    // The b differs from the other letters so that its loss shows: Z and 239 a's make 240 again.
    TestMachine tm("<Home>Z<Enter>");
    EXPECT_EQ(Edit(tm, "", mixed).text, "Z" + std::string(239, 'a'));
  }
}

TEST(LineEditor, OverwriteModeReplacesAndShowsBlockCursor) {
  InsertMode = false;
  // Right goes behind A, Z overwrites B, and End and Y append, giving AZCY. Ins comes last to
  // bring up the cursor, and the script stops there so that its shape can be read.
  TestMachine tm("<Right>Z<End>Y<Ins>");
  std::string text = "ABC";
  int exit = tm.Run([&] {
    ConsoleGoto(1, 5);
    PromptEdit("", text);
  });
  // InsertMode is a global that outlives this test, and the other tests count on inserting.
  InsertMode = true;
  EXPECT_EQ(exit, 3);
  EXPECT_EQ(tm.Text(0, 4, 4), "AZCY");
  EXPECT_EQ(tm.machine().CursorShape(), 0x010C);
}

}  // namespace
}  // namespace fenro
