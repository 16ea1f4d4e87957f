// The front-end that types the name of the font given on the command line.
#include "host/typed_name_front_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace host {
namespace {

// Gives the keys of one wait after another; then the run ends.
class ScriptedFront : public pc::FrontEnd {
 public:
  explicit ScriptedFront(std::vector<std::vector<int>> waits) : waits_(std::move(waits)) {}
  void WaitForKey(pc::Machine& machine) override {
    if (next_ == waits_.size()) throw pc::ProgramExit{3};
    for (int key : waits_[next_++]) {
      if (key == kF1) {
        machine.PushExtendedKey(59);
      } else {
        machine.PushKey(static_cast<uint8_t>(key));
      }
    }
  }
  void Sleep(pc::Machine&, int) override { ++sleeps; }
  int sleeps = 0;
  static constexpr int kF1 = 256;

 private:
  std::vector<std::vector<int>> waits_;
  std::size_t next_ = 0;
};

std::vector<int> ReadsOf(std::vector<std::vector<int>> waits) {
  pc::Machine machine(pc::Machine::Options{});
  ScriptedFront shown(std::move(waits));
  TypedNameFrontEnd typing(shown, {'A', '.', 'K', 13});
  machine.SetFrontEnd(&typing);
  std::vector<int> reads;
  try {
    for (;;) reads.push_back(machine.ReadKey());
  } catch (const pc::ProgramExit&) {
  }
  machine.Wait(5);
  EXPECT_EQ(shown.sleeps, 1);  // the rest goes to the front-end shown
  return reads;
}

// The name follows the key that ends the title screen, also when more keys came with it, and
// only once.
TEST(TypedNameFrontEndTest, TheNameFollowsTheFirstKey) {
  EXPECT_EQ(ReadsOf({{'x'}, {'y'}}), (std::vector<int>{'x', 'A', '.', 'K', 13, 'y'}));
  EXPECT_EQ(ReadsOf({{'x', 'R', 'S'}, {'y'}}),
            (std::vector<int>{'x', 'A', '.', 'K', 13, 'R', 'S', 'y'}));
  EXPECT_EQ(ReadsOf({{ScriptedFront::kF1, 'R'}}),
            (std::vector<int>{0, 59, 'A', '.', 'K', 13, 'R'}));
}

}  // namespace
}  // namespace host
