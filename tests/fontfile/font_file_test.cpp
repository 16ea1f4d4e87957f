#include "fontfile/font_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "font/the_font.h"
#include "screen/keys.h"
#include "settings/settings.h"
#include "support/memory_drive.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using pc::MemoryHostFolder;
using testing::AttachMemoryDrive;
using testing::TestMachine;

// Bytes that differ from glyph to glyph and from a blank font.
std::string PatternBytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251 + 1);
  }
  return bytes;
}

std::string FontAsBytes() {
  return std::string(reinterpret_cast<const char*>(TheFont.data()), sizeof(TheFont));
}

void FillFont(uint8_t value) {
  for (Glyph& glyph : TheFont) glyph.fill(value);
}

// A program started in C:\ (or another directory) on an in-memory drive.
class FontFileTest : public ::testing::Test {
 protected:
  void Use(const std::string& keys, const std::string& startDir = "C:\\") {
    tm_.reset();  // one machine at a time: the old one detaches itself when it goes
    tm_ = std::make_unique<TestMachine>(keys);
    folder_ = &AttachMemoryDrive(*tm_);
    StartDir = startDir;
    FontDir = "C:\\KEPT\\";
  }

  int Run(const std::function<void()>& command) { return tm_->Run(command); }

  MemoryHostFolder& folder() { return *folder_; }
  TestMachine& tm() { return *tm_; }

  // The message box's text row; the alert played exactly once.
  void ExpectMessage(const std::string& text) {
    EXPECT_EQ(tm().Text(40 - static_cast<int>(text.size()) / 2, 8, static_cast<int>(text.size())),
              text);
    auto tones = tm().machine().TakeTones();
    EXPECT_EQ(tones, (std::vector<pc::Tone>{{440, 50}, {660, 150}}));
  }

  void ExpectNoMessage() { EXPECT_TRUE(tm().machine().TakeTones().empty()); }

  std::unique_ptr<TestMachine> tm_;
  MemoryHostFolder* folder_ = nullptr;
};

TEST_F(FontFileTest, GetReadsTheWholeFileAndAnnouncesIt) {
  const std::string bytes = PatternBytes(kFontFileBytes, 3);
  Use("roman.kdf<Enter>");
  folder().AddFile("ROMAN.KDF", bytes);
  ASSERT_EQ(Run(GetFont), -1);
  EXPECT_EQ(FontAsBytes(), bytes);
  EXPECT_EQ(FontName, "ROMAN.KDF");
  EXPECT_EQ(FontPath, "C:\\ROMAN.KDF");
  EXPECT_EQ(FontDir, "C:\\KEPT\\");
  EXPECT_EQ(tm().Text(1, 2, 36), "** Reading C:\\ROMAN.KDF Char Font **");
  EXPECT_FALSE(IoFailed);
  EXPECT_EQ(folder().OpenDescriptors(), 0u);
  ExpectNoMessage();
}

TEST_F(FontFileTest, ShortAndLongFilesFillTheFontFromTheStart) {
  for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{12287}, std::size_t{12289},
                           std::size_t{20000}}) {
    SCOPED_TRACE(size);
    const std::string bytes = PatternBytes(size, 5);
    Use("x.kdf<Enter>");
    folder().AddFile("X.KDF", bytes);
    FillFont(0xEE);  // Get never keeps any of the old font
    ASSERT_EQ(Run(GetFont), -1);
    std::string expected = bytes.substr(0, kFontFileBytes);
    expected.resize(kFontFileBytes, '\0');
    EXPECT_EQ(FontAsBytes(), expected);
    EXPECT_EQ(folder().OpenDescriptors(), 0u);
    ExpectNoMessage();
  }
}

TEST_F(FontFileTest, PathJoinsStartDirWithOneBackslash) {
  const std::string bytes = PatternBytes(kFontFileBytes, 9);
  {
    Use("font<Enter>", "C:\\");
    folder().AddFile("FONT.KDF", bytes);
    ASSERT_EQ(Run(GetFont), -1);
    EXPECT_EQ(FontPath, "C:\\FONT.KDF");
    EXPECT_EQ(FontAsBytes(), bytes);
  }
  {
    Use("font<Enter>", "C:\\FONTS");
    folder().AddDirectory("FONTS");
    folder().AddFile("FONTS/FONT.KDF", bytes);
    ASSERT_EQ(Run(GetFont), -1);
    EXPECT_EQ(FontName, "FONT.KDF");
    EXPECT_EQ(FontPath, "C:\\FONTS\\FONT.KDF");
    EXPECT_EQ(FontAsBytes(), bytes);
  }
}

TEST_F(FontFileTest, GetOfAFilePickedInASubdirectory) {
  const std::string bytes = PatternBytes(kFontFileBytes, 11);
  Use("<Right><Enter><End><Enter>");
  folder().AddFile("A.KDF", "a");
  folder().AddDirectory("FONTS");
  folder().AddFile("FONTS/OLD.KDF", bytes);
  ASSERT_EQ(Run(GetFont), -1);
  EXPECT_EQ(FontName, "FONTS\\OLD.KDF");
  EXPECT_EQ(FontPath, "C:\\FONTS\\OLD.KDF");
  EXPECT_EQ(FontAsBytes(), bytes);
}

TEST_F(FontFileTest, EscAtTheFirstGetLeavesADefaultNameAndABlankFont) {
  Use("<Esc>");
  folder().AddFile("ROMAN.KDF", PatternBytes(kFontFileBytes, 1));
  FillFont(0x5A);
  ASSERT_EQ(Run(GetFont), -1);
  EXPECT_EQ(FontName, ".KDF");
  EXPECT_EQ(FontAsBytes(), std::string(kFontFileBytes, '\0'));
  EXPECT_EQ(LastKey, KeyEsc);
  EXPECT_EQ(folder().Calls(MemoryHostFolder::Op::OpenRead), 0);
  ExpectNoMessage();
}

TEST_F(FontFileTest, MissingFileIsReportedAndLeavesABlankFont) {
  Use("none<Enter><Esc>", "C:\\FONTS");
  folder().AddDirectory("FONTS");
  FillFont(0x5A);
  ASSERT_EQ(Run(GetFont), -1);
  ExpectMessage("** Unable to read> C:\\FONTS\\NONE.KDF **");
  EXPECT_TRUE(IoFailed);
  EXPECT_EQ(LastKey, 0);
  EXPECT_EQ(FontAsBytes(), std::string(kFontFileBytes, '\0'));
}

TEST_F(FontFileTest, FileThatIsNotRegularIsNotRead) {
  Use("pipe.kdf<Enter><Esc>");
  folder().AddSpecial("PIPE.KDF");  // a FIFO or device: opening it must not block
  ASSERT_EQ(Run(GetFont), -1);
  ExpectMessage("** Unable to read> C:\\PIPE.KDF **");
  Use("dir.kdf<Enter><Esc>");
  folder().AddDirectory("DIR.KDF");
  ASSERT_EQ(Run(GetFont), -1);
  ExpectMessage("** Unable to read> C:\\DIR.KDF **");
}

// A read error (a failing disk gives EIO) is reported as a file that cannot be opened is, and no
// part of the file is kept: the font is blank and the user knows why.
TEST_F(FontFileTest, ReadErrorIsReportedAndKeepsNothingOfTheFile) {
  for (const int error : {EIO, EISDIR}) {
    Use("roman.kdf<Enter><Esc>");
    folder().AddFile("ROMAN.KDF", PatternBytes(kFontFileBytes, 3));
    folder().FailCall(MemoryHostFolder::Op::Read, 1, error);
    ASSERT_EQ(Run(GetFont), -1);
    ExpectMessage("** Unable to read> C:\\ROMAN.KDF **");
    EXPECT_EQ(FontAsBytes(), std::string(kFontFileBytes, '\0'));
    EXPECT_EQ(folder().OpenDescriptors(), 0u);
  }
  // A short file is no error: it fills the font from the start, unreported.
  Use("short.kdf<Enter>");
  folder().AddFile("SHORT.KDF", "\x7F\x01");
  ASSERT_EQ(Run(GetFont), -1);
  ExpectNoMessage();
  EXPECT_EQ(TheFont[0][0], 0x7F);
}

TEST_F(FontFileTest, SaveAfterGetWritesAByteForByteCopy) {
  const std::string bytes = PatternBytes(kFontFileBytes, 17);
  Use("roman.kdf<Enter><Enter>");  // Get types the name, Save takes the one offered
  folder().AddFile("ROMAN.KDF", bytes);
  ASSERT_EQ(tm().Run([] {
    GetFont();
    SaveFont();
  }),
            -1);
  EXPECT_EQ(folder().Contents("ROMAN.KDF"), bytes);
  EXPECT_EQ(folder().Names(""), std::vector<std::string>{"ROMAN.KDF"});
  EXPECT_EQ(folder().OpenDescriptors(), 0u);
  ExpectNoMessage();
}

TEST_F(FontFileTest, SaveOverALongerFileLeavesExactly12288Bytes) {
  Use("big<Enter>");
  folder().AddFile("BIG.KDF", PatternBytes(20000, 2));
  for (std::size_t i = 0; i < TheFont.size(); ++i) TheFont[i].fill(static_cast<uint8_t>(i));
  ASSERT_EQ(Run(SaveFont), -1);
  EXPECT_EQ(FontName, "BIG.KDF");
  EXPECT_EQ(FontPath, "C:\\BIG.KDF");
  EXPECT_EQ(folder().Contents("BIG.KDF"), FontAsBytes());
}

TEST_F(FontFileTest, SaveCreatesANewFileUnderTheCompletedName) {
  Use("new<Enter>", "C:\\FONTS");
  folder().AddDirectory("FONTS");
  FillFont(0x81);
  ASSERT_EQ(Run(SaveFont), -1);
  EXPECT_EQ(FontPath, "C:\\FONTS\\NEW.KDF");
  EXPECT_EQ(folder().Contents("FONTS/NEW.KDF"), FontAsBytes());
}

TEST_F(FontFileTest, EscInSaveWritesNothing) {
  // The first Esc opens the listing, the second leaves it.
  Use("<Esc><Esc>");
  folder().AddFile("ROMAN.KDF", "old");
  FontName = "ROMAN.KDF";
  ASSERT_EQ(Run(SaveFont), -1);
  EXPECT_EQ(LastKey, KeyEsc);
  EXPECT_EQ(folder().Calls(MemoryHostFolder::Op::CreateTemporary), 0);
  EXPECT_EQ(folder().Contents("ROMAN.KDF"), "old");
  ExpectNoMessage();
}

struct SaveFault {
  const char* name;
  MemoryHostFolder::Op op;
  int error;
};

class SaveFailure : public FontFileTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFailure, IsReportedOnceAndLeavesTheOldFileAsItWas) {
  const SaveFault& fault = GetParam();
  const std::string old = PatternBytes(kFontFileBytes, 23);
  Use("<Enter><Esc>");
  folder().AddFile("ROMAN.KDF", old);
  folder().FailCall(fault.op, 1, fault.error);
  FontName = "ROMAN.KDF";
  FillFont(0x42);
  ASSERT_EQ(Run(SaveFont), -1);
  ExpectMessage("Unable to write to file : C:\\ROMAN.KDF");
  EXPECT_EQ(LastKey, 0);
  EXPECT_EQ(folder().Contents("ROMAN.KDF"), old);
  // No temporary file is left behind, and nothing stays open.
  EXPECT_EQ(folder().Names(""), std::vector<std::string>{"ROMAN.KDF"});
  EXPECT_EQ(folder().OpenDescriptors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFont, SaveFailure,
    ::testing::Values(SaveFault{"Create", MemoryHostFolder::Op::CreateTemporary, ENOSPC},
                      SaveFault{"Write", MemoryHostFolder::Op::Write, ENOSPC},
                      SaveFault{"Flush", MemoryHostFolder::Op::Flush, EIO},
                      SaveFault{"SetMode", MemoryHostFolder::Op::SetMode, EIO},
                      SaveFault{"Publish", MemoryHostFolder::Op::Publish, EIO}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return info.param.name; });

// A font with a second name in a folder the user may not write: the font is saved under the name
// given, the other name keeps the old font, and the box says the link is split rather than that
// the file could not be written. With two names and with three.
TEST_F(FontFileTest, SaveThatSplitsAHardLinkSaysSoAndSaves) {
  for (int names = 2; names <= 3; ++names) {
    SCOPED_TRACE(std::to_string(names) + " names");
    Use("<Enter><Esc>");
    folder().AddDirectory("LOCKED");
    folder().AddFile("ROMAN.KDF", "old", 0640);
    folder().AddHardLink("LOCKED/ROMAN.KDF", "ROMAN.KDF");
    if (names == 3) folder().AddHardLink("TWIN.KDF", "ROMAN.KDF");
    folder().ChangeMode("LOCKED", 0555);
    FontName = "ROMAN.KDF";
    FillFont(0x42);
    ASSERT_EQ(Run(SaveFont), -1);
    ExpectMessage("Saved, but some hard links keep the old font: C:\\ROMAN.KDF");
    EXPECT_EQ(folder().Contents("ROMAN.KDF"), FontAsBytes());
    EXPECT_EQ(folder().Contents("LOCKED/ROMAN.KDF"), "old");
    if (names == 3) {
      EXPECT_EQ(folder().Contents("TWIN.KDF"), FontAsBytes());
    }
  }
}

TEST_F(FontFileTest, SaveToAReadOnlyFileIsRefused) {
  Use("<Enter><Esc>");
  folder().AddFile("ROMAN.KDF", "old", 0444);
  FontName = "ROMAN.KDF";
  ASSERT_EQ(Run(SaveFont), -1);
  ExpectMessage("Unable to write to file : C:\\ROMAN.KDF");
  EXPECT_EQ(folder().Contents("ROMAN.KDF"), "old");
}

TEST_F(FontFileTest, NameLongerThanFortyCharactersIsHeldWhole) {
  const std::string name = std::string(46, 'B') + ".KDF";
  Use(name + "<Enter><Esc>");
  ASSERT_EQ(Run(SaveFont), -1);
  EXPECT_EQ(FontName, name);
  EXPECT_EQ(FontPath, "C:\\" + name);
}

TEST_F(FontFileTest, PathThatDoesNotFitIsRefusedWithoutOpeningAnything) {
  const std::string name = std::string(236, 'A') + ".KDF";  // 240: the path would be 243
  {
    Use(name + "<Enter><Esc>");
    ASSERT_EQ(Run(SaveFont), -1);
    EXPECT_EQ(FontName, name);
    EXPECT_EQ(FontPath, ("C:\\" + name).substr(0, 240));
    // The message as far as the box shows it: its first 80 characters.
    ExpectMessage(("Unable to write to file : C:\\" + name).substr(0, 80));
    EXPECT_EQ(folder().Calls(MemoryHostFolder::Op::CreateTemporary), 0);
    EXPECT_TRUE(folder().Names("").empty());
  }
  {
    Use(name + "<Enter><Esc>");
    FillFont(0x77);
    ASSERT_EQ(Run(GetFont), -1);
    ExpectMessage(("** Unable to read> C:\\" + name).substr(0, 80));
    EXPECT_EQ(folder().Calls(MemoryHostFolder::Op::OpenRead), 0);
    EXPECT_EQ(FontAsBytes(), std::string(kFontFileBytes, '\0'));
  }
}

}  // namespace
}  // namespace fenro
