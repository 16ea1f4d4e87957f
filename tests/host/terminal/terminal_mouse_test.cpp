// The terminal's mouse: its modes on while the program runs and off on the way out, and its SGR
// reports taken out from among the keys as pointer events.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/mouse_report.h"
#include "host/terminal/terminal_test_support.h"

namespace host {
namespace {

using Action = PointerEvent::Action;

// SGR mouse reports as the key decoder takes them from the terminal's input.
class MouseReports : public DecoderOnItsOwnInput {
 protected:
  // The keys and events of everything read, what was held back after a report included.
  void TakeAll(std::vector<int>& keys, std::vector<PointerEvent>& events) {
    for (;;) {
      for (int key : Queued()) keys.push_back(key);
      for (const PointerEvent& event : decoder_.TakePointerEvents()) events.push_back(event);
      if (!decoder_.HasHeldBytes()) return;
      decoder_.QueueHeldBytes(terminal_.machine());
    }
  }
  static std::vector<std::string> Names(const std::vector<PointerEvent>& events) {
    static const char* const kActions[] = {"press", "move", "release", "wheel up", "wheel down"};
    std::vector<std::string> names;
    for (const PointerEvent& e : events) {
      names.push_back(std::string(kActions[static_cast<int>(e.action)]) + " " +
                      std::to_string(e.column) + "," + std::to_string(e.row));
    }
    return names;
  }
};

TEST_F(MouseReports, AreTakenFromAmongTheKeysInOrder) {
  // The main button pressed, dragged past column 223, released; the wheel both ways; the right
  // button and a motion with no button, which draw nothing. What follows a report waits until
  // the report has been taken.
  Arrive(
      "a\033[<0;10;5M\033[<32;300;5Mb\033[<0;12;5m\033[<64;1;2M\033[<65;3;4M"
      "\033[<2;3;3M\033[<35;7;7M\033OA");
  std::vector<int> keys = Queued();
  std::vector<PointerEvent> events = decoder_.TakePointerEvents();
  EXPECT_EQ(keys, std::vector<int>{'a'});
  EXPECT_EQ(Names(events), std::vector<std::string>{"press 9,4"});
  TakeAll(keys, events);
  EXPECT_EQ(keys, (std::vector<int>{'a', 'b', 0, 72}));
  EXPECT_EQ(Names(events), (std::vector<std::string>{"press 9,4", "move 299,4", "release 11,4",
                                                     "wheel up 0,1", "wheel down 2,3"}));
}

TEST_F(MouseReports, CutShortBetweenReadsWaitForTheirRest) {
  for (const std::string& cut : {std::string("\033[<0;1"), std::string("\033[<"),
                                 std::string("\033["), std::string("\033")}) {
    SCOPED_TRACE(cut.substr(1));
    // The rest comes while the decoder waits for it, as from a slow connection.
    const std::string rest = std::string("\033[<0;10;5M").substr(cut.size()) + "x";
    std::thread later([&] {
      usleep(5000);
      ASSERT_EQ(write(input_[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    });
    Arrive(cut);
    later.join();
    Arrive("");
    std::vector<int> keys;
    std::vector<PointerEvent> events;
    TakeAll(keys, events);
    EXPECT_EQ(keys, std::vector<int>{'x'});
    EXPECT_EQ(Names(events), std::vector<std::string>{"press 9,4"});
  }
}

TEST_F(MouseReports, WhatOnlyBeginsLikeOneIsKeys) {
  // xterm's terminfo names ESC [ < its mouse key, which means nothing to the program.
  Arrive("\033[<0;1x");
  EXPECT_EQ(Queued(), (std::vector<int>{'0', ';', '1', 'x'}));
  EXPECT_TRUE(decoder_.TakePointerEvents().empty());
}

TEST(TerminalMouse, ReportsAreOnWhileTheProgramRunsAndOffOnTheWayOut) {
  TerminalUnderTest terminal(TerminalSetup{});
  const std::string start = terminal.SentSoFar();
  EXPECT_NE(start.find(kMouseReportsOn), std::string::npos);
  terminal.NewOutput();
  terminal.front().Restore();
  const std::string end = terminal.NewOutput();
  const std::size_t off = end.find(kMouseReportsOff);
  ASSERT_NE(off, std::string::npos) << end;
  EXPECT_EQ(end.find(kMouseReportsOn), std::string::npos);
}

}  // namespace
}  // namespace host
