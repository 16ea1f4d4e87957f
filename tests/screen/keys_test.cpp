#include "screen/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

// The codes GetKey gives for the keys of a script, read until the script runs out.
std::vector<int> KeyCodesOf(const std::string& script) {
  TestMachine tm(script);
  std::vector<int> codes;
  int status = tm.Run([&] {
    for (;;) {
      uint8_t key = 0xEE;
      GetKey(key);
      codes.push_back(key);
    }
  });
  EXPECT_EQ(status, 3);
  return codes;
}

struct KeyCase {
  const char* script;
  int code;
};

TEST(GetKeyTest, TranslatesEveryExtendedKeyOfTheTable) {
  const KeyCase cases[] = {
      {"<C-End>", KeyCtrlEnd},   {"<S-Tab>", KeyBackTab},  {"<F9>", KeyF9},
      {"<Right>", KeyRight},     {"<F2>", KeyF2},          {"<F5>", KeyF5},
      {"<Home>", KeyHome},       {"<Left>", KeyLeft},      {"<PgUp>", KeyPgUp},
      {"<End>", KeyEnd},         {"<Down>", KeyDown},      {"<PgDn>", KeyPgDn},
      {"<Ins>", KeyIns},         {"<Del>", KeyDel},        {"<F3>", KeyF3},
      {"<F4>", KeyF4},           {"<Up>", KeyUp},          {"<F6>", KeyF6},
      {"<F1>", KeyF1},           {"<F10>", KeyF10},        {"<C-PgUp>", KeyCtrlPgUp},
      {"<C-PgDn>", KeyCtrlPgDn}, {"<C-Left>", KeyBackTab}, {"<C-Right>", KeyTab},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(KeyCodesOf(c.script), std::vector<int>{c.code}) << c.script;
  }
}

TEST(GetKeyTest, TheTableHoldsTheCodesByNumber) {
  EXPECT_EQ(KeyCodesOf("<C-End><S-Tab><F9><Right><F2><F5><Home><Left><PgUp><End><Down><PgDn>"
                       "<Ins><Del><F3><F4><Up><F6><F1><F10><C-PgUp><C-PgDn><C-Left><C-Right>"),
            (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  11, 14, 15, 16, 17,
                              18, 19, 23, 24, 25, 26, 28, 29, 30, 31, 2,  9}));
}

TEST(GetKeyTest, ExtendedKeysOutsideTheTableGiveNone) {
  // F7, F8, Alt-A, Alt-Z, Ctrl-Home, scan codes 0 and 255.
  EXPECT_EQ(KeyCodesOf("<F7><F8><Scan 30><Scan 44><Scan 119><Scan 0><Scan 255>"),
            std::vector<int>(7, KeyNone));
}

TEST(GetKeyTest, CharactersKeepTheirCodeAndShareCodesWithExtendedKeys) {
  // Ctrl-D acts as Right, Ctrl-S as Del, Ctrl-B as Shift-Tab, Ctrl-C as F9; case is kept.
  EXPECT_EQ(KeyCodesOf("<C-D><C-S><C-B><C-C><C-H><C-I><C-M><Char 27>aA5 "),
            (std::vector<int>{KeyRight, KeyDel, KeyBackTab, KeyF9, KeyBackspace, KeyTab, KeyEnter,
                              KeyEsc, 'a', 'A', '5', KeySpace}));
  EXPECT_EQ(KeyCodesOf("<Enter><Esc><Tab><BS><Space><Char 255>"),
            (std::vector<int>{13, 27, 9, 8, 32, 255}));
  // A character 0 is taken as the start of an extended key: the next read is its scan code.
  EXPECT_EQ(KeyCodesOf("<Char 0><Char 77>"), std::vector<int>{KeyRight});
}

TEST(GetRawKeyTest, LeavesTheScanCodeOfAnExtendedKeyForTheNextRead) {
  TestMachine tm("<Right><Right>");
  uint8_t first = 0xEE, second = 0xEE, third = 0xEE, fourth = 0xEE;
  EXPECT_EQ(tm.Run([&] {
    GetRawKey(first);
    GetKey(second);
    GetRawKey(third);
    GetRawKey(fourth);
  }),
            -1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 77);  // "M", not the translated KeyRight
  EXPECT_EQ(third, 0);
  EXPECT_EQ(fourth, 77);
}

TEST(GetKeyTest, CtrlBreakEndsTheProgram) {
  TestMachine tm("a<Break>b");
  uint8_t key = 0;
  EXPECT_EQ(tm.Run([&] {
    GetKey(key);
    GetKey(key);
  }),
            pc::kBreakExitCode);
  EXPECT_EQ(key, 'a');
}

}  // namespace
}  // namespace fenro
