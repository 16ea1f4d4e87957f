// The machine's keyboard queue.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// A typed key goes after the key that ends the title screen, ahead of keys typed behind it.
TEST(MachineKeyboardTest, KeysTypedAfterTheFirstKey) {
  struct Case {
    std::vector<int> queued;  // 256 for an extended key's two reads: 0 and scan code 59
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {{}, {'A', 'B'}},
      {{'x'}, {'x', 'A', 'B'}},
      {{'x', 'R', 'S'}, {'x', 'A', 'B', 'R', 'S'}},
      {{256, 'R'}, {0, 59, 'A', 'B', 'R'}},
  };
  for (const Case& c : cases) {
    Machine machine(Machine::Options{});
    for (int key : c.queued) {
      if (key == 256) {
        machine.PushExtendedKey(59);
      } else {
        machine.PushKey(static_cast<uint8_t>(key));
      }
    }
    machine.TypeAfterFirstKey({'A', 'B'});
    std::vector<uint8_t> reads;
    while (machine.KeyWaiting()) reads.push_back(machine.ReadKey());
    EXPECT_EQ(reads, c.expected);
  }
}

}  // namespace
}  // namespace pc
