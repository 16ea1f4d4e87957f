// The machine marks each row of the text page that a write reaches, so a front-end can pass over
// the rows nothing wrote to. Every way into display memory marks exactly the rows it reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// The rows written since `since`, in order.
std::vector<int> RowsWrittenSince(const Machine& machine, uint64_t since) {
  std::vector<int> rows;
  for (int row = 0; row < kTextRows; ++row) {
    // Strictly greater, so a row whose generation equals the mark is left out. Row numbers come
    // out ascending, and the expected lists must be written in that order too.
    if (machine.TextRowGeneration(row) > since) rows.push_back(row);
  }
  return rows;
}

// One write on a fresh machine and the text rows it should mark, ascending; an empty list means
// that no row may be marked. The adapter matters because it decides which segment reaches the
// page: offset 200 of B000 marks row 1 on the mono card, while B000 marks nothing on the colour
// card.
struct WriteCase {
  std::string name;
  Adapter adapter;
  std::function<void(Machine&)> write;
  std::vector<int> rows;
};

class TextRows : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TextRows, AWriteMarksTheRowsItReaches) {
  const WriteCase& c = GetParam();
  Machine::Options options;
  options.adapter = c.adapter;
  Machine machine(options);
  // Taken after the machine is built, so that whatever its construction wrote is not counted as
  // the case's own.
  const uint64_t before = machine.DisplayGeneration();
  c.write(machine);
  EXPECT_EQ(RowsWrittenSince(machine, before), c.rows);
  // Holds for the cases with no rows as well: a poke at offset 4000 marks no row but still
  // advances the display's generation.
  EXPECT_GT(machine.DisplayGeneration(), before);
}

// The characters for PokeCells, whose last argument gives them one shared attribute. The largest
// case takes all six, so a longer one needs more entries here.
const uint8_t kCells[] = {'a', 'b', 'c', 'd', 'e', 'f'};

// A row is 80 cells of two bytes, 160 in all, so row = offset / 160 and the text ends at 3999.
// Five cells from 156 cover 156 to 165, rows 0 and 1; two from FFFE put the second at offset 0;
// 200 bytes from 300 end at 499, in row 3.
INSTANTIATE_TEST_SUITE_P(
    Writes, TextRows,
    ::testing::Values(
        WriteCase{
            "PokeFirstByte", Adapter::Colour, [](Machine& m) { m.Poke(0xB800, 0, 'x'); }, {0}},
        WriteCase{
            "PokeLastByteOfARow", Adapter::Colour, [](Machine& m) { m.Poke(0xB800, 159, 7); }, {0}},
        WriteCase{"PokeFirstByteOfTheNextRow",
                  Adapter::Colour,
                  [](Machine& m) { m.Poke(0xB800, 160, 'x'); },
                  {1}},
        WriteCase{
            "PokeLastTextByte", Adapter::Colour, [](Machine& m) { m.Poke(0xB800, 3999, 7); }, {24}},
        WriteCase{
            "PokePastTheText", Adapter::Colour, [](Machine& m) { m.Poke(0xB800, 4000, 1); }, {}},
        WriteCase{"PokeTheMonoPageOnAColourCard",
                  Adapter::Colour,
                  [](Machine& m) { m.Poke(0xB000, 0, 1); },
                  {}},
        WriteCase{"PokeTheMonoPageOnAMonoCard",
                  Adapter::Mono,
                  [](Machine& m) { m.Poke(0xB000, 200, 1); },
                  {1}},
        WriteCase{"CellsAcrossTwoRows",
                  Adapter::Colour,
                  [](Machine& m) { m.PokeCells(0xB800, 156, kCells, 5, 0x07); },
                  {0, 1}},
        WriteCase{"CellsWhoseLastBeginsTheNextRow",
                  Adapter::Colour,
                  [](Machine& m) { m.PokeCells(0xB800, 150, kCells, 6, 0x07); },
                  {0, 1}},
        WriteCase{"CellsWrappingPastTheSegmentEnd",
                  Adapter::Colour,
                  [](Machine& m) { m.PokeCells(0xB800, 0xFFFE, kCells, 2, 0x07); },
                  {0}},
        WriteCase{"FillOverThreeRows",
                  Adapter::Colour,
                  [](Machine& m) { m.FillBlock(0xB800, 300, 0, 200); },
                  {1, 2, 3}},
        WriteCase{"GraphicsModeSetMarksEveryRow",
                  Adapter::Colour,
                  [](Machine& m) {
                    m.SetVideoMode(6);
                    m.WriteDot(0, 0, 1);
                  },
                  {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                   13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        WriteCase{"ModeSetClearsEveryRow",
                  Adapter::Hercules,
                  [](Machine& m) { m.SetVideoMode(7); },
                  {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                   13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}}),
    [](const auto& info) { return info.param.name; });

// What does not write memory marks no row, though it may change what the display shows.
TEST(TextRows, CursorAndPortsMarkNoRow) {
  Machine machine(Machine::Options{});
  const uint64_t before = machine.DisplayGeneration();
  machine.SetCursorPosition(5, 5);
  machine.SetCursorShape(0x2000);
  machine.WritePort(0x3B8, 0x28);
  EXPECT_EQ(RowsWrittenSince(machine, before), std::vector<int>{});
  // Rows alone don't tell a front-end that the cursor changed; it has to watch this generation
  // too.
  EXPECT_GT(machine.DisplayGeneration(), before);
}

}  // namespace
}  // namespace pc
