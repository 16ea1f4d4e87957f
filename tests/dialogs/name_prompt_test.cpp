#include "dialogs/name_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/name_list.h"
#include "screen/keys.h"
#include "settings/settings.h"
#include "support/memory_drive.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::AttachMemoryDrive;
using testing::TestMachine;

// Row 2 of a dump begins with the box's "│", three bytes of UTF-8: screen column 24 is byte 26.
constexpr std::size_t kDumpColumn24 = 26;

// A prompt over a font directory C:\ holding FONTS\ (with OLD.KDF in it), ROMAN.KDF and
// BOLD.KDF.
class NamePromptTest : public ::testing::Test {
 protected:
  struct Outcome {
    int exit = 0;
    std::string name;
    uint8_t lastKey = 0;
  };

  void Use(const std::string& keys) {
    tm_ = std::make_unique<TestMachine>(keys);
    folder_ = &AttachMemoryDrive(*tm_);
    folder_->AddDirectory("FONTS");
    folder_->AddFile("FONTS/OLD.KDF", "old");
    folder_->AddFile("ROMAN.KDF", "roman");
    folder_->AddFile("BOLD.KDF", "bold");
    folder_->AddFile("NOTES.TXT", "not a font");
    FontDir = "C:\\";
  }

  Outcome Prompt(std::string name, bool saveMode, const std::string& pattern = "KD?") {
    Outcome outcome;
    outcome.exit = tm_->Run([&] { NamePrompt(name, pattern, saveMode); });
    outcome.name = name;
    outcome.lastKey = LastKey;
    return outcome;
  }

  TestMachine& tm() { return *tm_; }

  std::unique_ptr<TestMachine> tm_;
  pc::MemoryHostFolder* folder_ = nullptr;
};

TEST_F(NamePromptTest, ListsDirectoriesAndFontsInOneSortedList) {
  Use("");  // the run stops at the picker's first key
  ASSERT_EQ(Prompt("", false).exit, 3);
  EXPECT_EQ(tm().Text(1, 2, 21), "Enter Name of font ? ");
  EXPECT_EQ(tm().Text(10, 6, 61), " C:\\*.KD?" + std::string(45, ' ') + "#3     ");
  EXPECT_EQ(tm().Text(12, 8, 12), "BOLD.KDF    ");
  EXPECT_EQ(tm().Text(27, 8, 12), "FONTS\\      ");
  EXPECT_EQ(tm().Text(42, 8, 12), "ROMAN.KDF   ");
  EXPECT_EQ(NameCount, 3);
  EXPECT_FALSE(DirectoryMode);
}

TEST_F(NamePromptTest, PickingAFileGivesItsName) {
  Use("<Right><Right><Enter>");
  Outcome r = Prompt("OTHER.KDF", false);
  EXPECT_EQ(r.exit, -1);
  EXPECT_EQ(r.name, "ROMAN.KDF");
  EXPECT_EQ(r.lastKey, KeyEnter);
  // The picker is wiped from the work area.
  EXPECT_EQ(tm().Text(10, 8, 60), std::string(60, ' '));
}

TEST_F(NamePromptTest, WalksIntoASubdirectory) {
  Use("<Right><Enter><Dump><End><Enter>");
  Outcome r = Prompt("", false);
  EXPECT_EQ(r.name, "FONTS\\OLD.KDF");
  EXPECT_EQ(r.lastKey, KeyEnter);
  auto dumps = tm().Dumps();
  ASSERT_FALSE(dumps.empty());
  auto lines = testing::DumpLines(dumps[0]);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[6].substr(0, 25), "           C:\\FONTS\\*.KD?");
  // "..\" and ".\" come first, then the fonts.
  EXPECT_NE(lines[8].find("│ ..\\            .\\             OLD.KDF     "), std::string::npos);
}

TEST_F(NamePromptTest, WalksIntoASubdirectoryAndBackUp) {
  // FONTS\, then ..\ (the first entry there), then ROMAN.KDF in the root again.
  Use("<Right><Enter><Enter><Dump><End><Enter>");
  Outcome r = Prompt("", false);
  EXPECT_EQ(r.name, "FONTS\\..\\ROMAN.KDF");
  EXPECT_EQ(r.lastKey, KeyEnter);
  auto lines = testing::DumpLines(tm().Dumps().at(0));
  EXPECT_NE(lines[6].find("C:\\FONTS\\..\\*.KD?"), std::string::npos);
  EXPECT_NE(lines[6].find("#3"), std::string::npos);
}

TEST_F(NamePromptTest, TypingInTheListingStartsTheName) {
  Use("r<Dump>om an.kdf<Enter>");
  Outcome r = Prompt("OTHER.KDF", false);
  EXPECT_EQ(r.name, "ROMAN.KDF");
  EXPECT_EQ(r.lastKey, KeyEnter);
  auto lines = testing::DumpLines(tm().Dumps().at(0));
  // The typed r stands at the start of the field, column 24 of row 2.
  EXPECT_EQ(lines[2].substr(kDumpColumn24, 3), "r  ");
}

TEST_F(NamePromptTest, EscInTheListingGivesAnEmptyName) {
  Use("<Esc>");
  Outcome r = Prompt("OTHER.KDF", false);
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.lastKey, KeyEsc);
}

TEST_F(NamePromptTest, EscOnTheEmptyFieldKeepsTheName) {
  Use("<F1><Esc>");
  Outcome r = Prompt("OTHER.KDF", false);
  EXPECT_EQ(r.name, "OTHER.KDF");
  EXPECT_EQ(r.lastKey, KeyEsc);
}

TEST_F(NamePromptTest, SaveModeOffersTheNameForTyping) {
  Use("<Enter>");
  Outcome r = Prompt("ROMAN.KDF", true);
  EXPECT_EQ(r.name, "ROMAN.KDF");
  EXPECT_EQ(r.lastKey, KeyEnter);
  EXPECT_EQ(tm().Text(24, 2, 10), "ROMAN.KDF ");
}

// A font six folders deep has a name longer than the field: it is offered as the field shows
// any text, cut at column 78, and the box's edge and the row below stay as the banner drew them.
TEST_F(NamePromptTest, SaveModeCutsALongNameToTheField) {
  std::string name;
  for (int depth = 1; depth <= 6; ++depth) name += "FOLDER_" + std::to_string(depth) + "\\";
  name += "ROMAN.KDF";
  ASSERT_EQ(name.size(), 63u);
  Use("<Dump><End><Dump>");
  ASSERT_EQ(Prompt(name, true).exit, 3);
  // Before the first key and after End: the box's edge at column 79 and the row below as the
  // banner drew them.
  for (const std::string& dump : tm().Dumps()) {
    auto lines = testing::DumpLines(dump);
    EXPECT_EQ(lines[2].substr(kDumpColumn24 + 55), "\u2502");
    EXPECT_EQ(lines[3], "\u2502" + std::string(78, ' ') + "\u2502");
  }
  EXPECT_EQ(testing::DumpLines(tm().Dumps().at(0))[2].substr(kDumpColumn24, 55),
            name.substr(0, 55));
  // After End the field is scrolled so that the cursor stands after the last character.
  EXPECT_EQ(testing::DumpLines(tm().Dumps().at(1))[2].substr(kDumpColumn24, 55), name.substr(8));
  EXPECT_EQ(tm().machine().CursorColumn(), 79);
}

TEST_F(NamePromptTest, SaveModeTypedNameLosesBlanksAndCase) {
  Use("my font.kdf<Enter>");
  EXPECT_EQ(Prompt("ROMAN.KDF", true).name, "MYFONT.KDF");
}

// Esc as the first key cancels the edit at once, so in save mode it opens the listing; once the
// text has been edited, the first Esc empties it and the second opens the listing.
struct SaveEscCase {
  const char* name;
  const char* keys;
  const char* expected;
};

class SaveModeEsc : public NamePromptTest, public ::testing::WithParamInterface<SaveEscCase> {};

TEST_P(SaveModeEsc, OpensTheListingAndEndsSaveMode) {
  const SaveEscCase& c = GetParam();
  Use(c.keys);
  Outcome r = Prompt("ROMAN.KDF", true);
  EXPECT_EQ(r.exit, -1);
  EXPECT_EQ(r.name, std::string(c.expected));
  EXPECT_EQ(r.lastKey, KeyEsc);
  // The listing was shown before the prompt ended.
  auto lines = testing::DumpLines(tm().Dumps().at(0));
  EXPECT_NE(lines[6].find("C:\\*.KD?"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    NamePrompt, SaveModeEsc,
    ::testing::Values(SaveEscCase{"FirstKeyEscThenEscInListing", "<Esc><Dump><Esc>", ""},
                      SaveEscCase{"EditedEscEscThenEscInListing", "<End><Esc><Esc><Dump><Esc>", ""},
                      // Save mode is over after the listing: Esc on the empty field keeps the name.
                      SaveEscCase{"ListingThenF1ThenEsc", "<Esc><Dump><F1><Esc>", "ROMAN.KDF"}),
    [](const ::testing::TestParamInfo<SaveEscCase>& info) { return info.param.name; });

TEST_F(NamePromptTest, SaveModeFirstEscEmptiesOnlyAfterAnEdit) {
  Use("<End><Esc><Dump>");
  ASSERT_EQ(Prompt("ROMAN.KDF", true).exit, 3);
  auto lines = testing::DumpLines(tm().Dumps().at(0));
  // Still typing, with an empty field and no listing.
  EXPECT_EQ(lines[2].substr(kDumpColumn24, 10), std::string(10, ' '));
  EXPECT_EQ(lines[6], std::string(80, ' '));
}

TEST_F(NamePromptTest, EmptyDirectoryShowsNoneFoundAndMovesTheField) {
  Use("<Dump>abc<Enter>");
  FontDir = "C:\\NOWHERE\\";
  Outcome r = Prompt("OLD.KDF", false);
  EXPECT_EQ(r.name, "ABC");
  auto lines = testing::DumpLines(tm().Dumps().at(0));
  // "<None Found>    " from column 24; the field starts on its last blank, column 39, and
  // offers the caller's name. The field shows the text as typed; the answer is upper-cased.
  EXPECT_EQ(lines[2].substr(kDumpColumn24, 24), "<None Found>   OLD.KDF  ");
  EXPECT_EQ(tm().Text(24, 2, 18), "<None Found>   abc");
}

TEST_F(NamePromptTest, EmptyDirectoryEscKeepsTheName) {
  Use("<Esc>");
  FontDir = "C:\\NOWHERE\\";
  Outcome r = Prompt("OLD.KDF", false);
  EXPECT_EQ(r.name, "OLD.KDF");
  EXPECT_EQ(r.lastKey, KeyEsc);
}

TEST_F(NamePromptTest, AllPatternHasNoDirectoryPass) {
  // "*.*" finds FONTS too, as a plain name, and it is chosen like a file.
  Use("<Dump><Right><Enter>");
  Outcome r = Prompt("", false, "*");
  EXPECT_EQ(r.name, "FONTS");
  EXPECT_EQ(r.lastKey, KeyEnter);
  auto lines = testing::DumpLines(tm().Dumps().at(0));
  EXPECT_NE(lines[6].find("C:\\*.*"), std::string::npos);
  EXPECT_NE(lines[6].find("#4"), std::string::npos);
}

TEST_F(NamePromptTest, ListingTooDeepForAWorkingStringFindsNothing) {
  // Scanning a pattern cut to 240 characters would list some other directory.
  Use("<Esc>");
  FontDir = "C:\\" + std::string(233, 'D') + "\\";  // with "*.KD?" one character too long
  Outcome r = Prompt("OLD.KDF", false);
  EXPECT_EQ(r.name, "OLD.KDF");
  EXPECT_EQ(tm().Text(24, 2, 12), "<None Found>");
}

}  // namespace
}  // namespace fenro
