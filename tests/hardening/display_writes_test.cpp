// Where the whole program writes display memory: on every adapter, through the editor, the help
// screen, the message box, the picker and the graphics preview, every write lands in the 2000
// text cells while text is shown and in the graphics pages while graphics are shown. The
// machine's write watch sees every write, dropped ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/memory_drive.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

TEST(DisplayWriteWatch, SeesEveryPokeIncludingThoseOutsideDisplayMemory) {
  pc::Machine machine(pc::Machine::Options{});
  std::vector<std::pair<uint16_t, uint16_t>> seen;
  machine.SetWriteWatch(
      [&](uint16_t segment, uint16_t offset) { seen.emplace_back(segment, offset); });
  machine.Poke(0xB800, 0x0010, 1);
  machine.Poke(0xA000, 0x0000, 2);  // below display memory: dropped, but seen
  machine.WriteDot(3, 1, 1);        // the BIOS dot service writes through the same path
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint16_t>>{{0xB800, 0x0010}, {0xA000, 0x0000}}));
  machine.SetVideoMode(6);
  seen.clear();
  machine.WriteDot(3, 1, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint16_t>>{{0xB800, 0x2000}}));
}

// The machine's own record of writes that miss the display, judged in the form shown at the
// time of each write.
TEST(DisplayWriteWatch, StrayWritesAreCountedWithTheFirst) {
  pc::Machine machine(pc::Machine::Options{});
  machine.Poke(0xB800, 3999, 1);  // the last text byte
  EXPECT_EQ(machine.Strays().count, 0u);
  machine.Poke(0xB800, 4000, 1);    // past the text cells
  machine.Poke(0xA000, 0x0000, 2);  // below display memory: dropped, still counted
  machine.SetVideoMode(6);
  machine.Poke(0xB800, 4000, 1);  // inside the CGA picture now
  machine.Poke(0xB000, 0, 1);     // the monochrome page is not shown
  EXPECT_EQ(machine.Strays().count, 3u);
  EXPECT_EQ(machine.Strays().segment, 0xB800);
  EXPECT_EQ(machine.Strays().offset, 4000);
}

// A block goes out as its bytes would one by one: judged, counted and watched byte by byte, the
// offsets wrapping within the segment.
TEST(DisplayWriteWatch, BlocksAreWrittenAsTheirBytes) {
  const uint8_t chars[] = {'a', 'b'};
  pc::Machine machine(pc::Machine::Options{});
  machine.PokeCells(0xB800, 3996, chars, 2, 0x70);  // the last two cells
  machine.FillBlock(0xB800, 0, 9, 2);
  EXPECT_EQ(machine.Strays().count, 0u);
  EXPECT_EQ(machine.TextChar(78, 24), 'a');
  EXPECT_EQ(machine.TextChar(79, 24), 'b');
  EXPECT_EQ(machine.TextAttr(79, 24), 0x70);
  EXPECT_EQ(machine.TextAttr(0, 0), 9);
  machine.PokeCells(0xB800, 3998, chars, 2, 0x70);  // one cell past the text cells
  EXPECT_EQ(machine.Strays().count, 2u);
  EXPECT_EQ(machine.Strays().offset, 4000);
  std::vector<uint16_t> seen;
  machine.SetWriteWatch([&](uint16_t, uint16_t offset) { seen.push_back(offset); });
  machine.FillBlock(0xB800, 0xFFFF, 7, 2);
  EXPECT_EQ(seen, (std::vector<uint16_t>{0xFFFF, 0x0000}));
  EXPECT_EQ(machine.TextChar(0, 0), 7);
  EXPECT_EQ(machine.Strays().count, 3u);
}

// Runs of every length up to two blocks of four and past them write exactly their cells, each
// character with the attribute, and nothing beside them.
TEST(DisplayWriteWatch, CellRunsOfEveryLengthWriteExactlyTheirCells) {
  const uint8_t chars[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  for (std::size_t count = 0; count <= sizeof chars; ++count) {
    pc::Machine machine(pc::Machine::Options{});
    machine.FillBlock(0xB800, 0, 0xEE, 4000);
    machine.PokeCells(0xB800, 2 * 81, chars, count, 0x1F);  // from row 1, column 1
    for (int column = 0; column < 14; ++column) {
      const bool written = column >= 1 && static_cast<std::size_t>(column) <= count;
      EXPECT_EQ(machine.TextChar(column, 1), written ? chars[column - 1] : 0xEE) << count;
      EXPECT_EQ(machine.TextAttr(column, 1), written ? 0x1F : 0xEE) << count;
    }
    EXPECT_EQ(machine.Strays().count, 0u);
  }
}

struct Session {
  const char* name;
  pc::Adapter adapter;
  std::vector<std::string> arguments;
};

class DisplayWrites : public ::testing::TestWithParam<Session> {};

TEST_P(DisplayWrites, StayInsideWhatTheDisplayShows) {
  const Session& session = GetParam();
  // Title; a font; the editor with dots, Help, a copy; the preview with glyphs typed past the end
  // of its first row; Get through the picker; Get of a missing font (message box); Quit.
  std::string keys = " roman.kdf<Enter><Tab><Space><Right><Space><F1><Esc>CA";
  keys += "V2<Enter>";  // the colour asked for first, then glyphs
  for (int i = 0; i < 60; ++i) keys += "AB";
  keys += "<BS><BS><Enter>G<Right><Enter><Esc>Gnofont<Enter><Esc>qyn";
  TestMachine tm(keys, pc::Machine::Options{session.adapter, session.arguments, {}});
  pc::MemoryHostFolder& folder = testing::AttachMemoryDrive(tm);
  folder.AddDirectory("fonts");
  folder.AddFile("ROMAN.KDF", std::string(12288, '\x5A'));
  pc::Machine& machine = tm.machine();
  int writes = 0;
  int graphicsWrites = 0;
  int stray = 0;
  machine.SetWriteWatch([&](uint16_t segment, uint16_t offset) {
    ++writes;
    if (machine.Form() != pc::DisplayForm::Text) ++graphicsWrites;
    if (!machine.OnDisplay(segment, offset)) ++stray;
  });
  EXPECT_EQ(tm.RunProgram(), 0);
  EXPECT_GT(writes, 10000);
  EXPECT_GT(graphicsWrites, 0) << "the preview drew nothing";
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(machine.Strays().count, 0u);
  EXPECT_FALSE(machine.TakeTones().empty()) << "the message box was not reached";
}

INSTANTIATE_TEST_SUITE_P(
    Program, DisplayWrites,
    ::testing::Values(Session{"Colour", pc::Adapter::Colour, {}},
                      Session{"Hercules", pc::Adapter::Hercules, {}},
                      Session{"HerculesSecondPageOff", pc::Adapter::Hercules, {"/H2"}}),
    [](const ::testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fenro
