// Which descriptors are one terminal, and what the output's hang-up tells: any two pseudo-
// terminals share one file system, so only the device itself says whether two are one; an output
// that is a terminal of its own reports its hang-up, which its input never sees.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/own_terminal_input.h"
#include "host/terminal/terminal_output.h"

namespace host {
namespace {

// A pseudo-terminal: the program's side, and the side that plays the terminal.
struct Pty {
  Pty() { EXPECT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    if (master >= 0) close(master);
    close(terminal);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  void HangUp() {
    close(master);
    master = -1;
  }
  int master = -1;
  int terminal = -1;
};

TEST(SameTerminal, OnlyOpenFilesOfOneDeviceAreOneTerminal) {
  Pty first;
  Pty second;
  // The same terminal opened anew: another open file of the same device.
  const int again =
      open(("/proc/self/fd/" + std::to_string(first.terminal)).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(again, 0);
  const int copy = dup(first.terminal);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct Case {
    const char* name;
    int a;
    int b;
    bool same;
  };
  const Case cases[] = {
      {"the same descriptor", first.terminal, first.terminal, true},
      {"a copy of it", first.terminal, copy, true},
      {"the terminal opened again", first.terminal, again, true},
      {"two pseudo-terminals", first.terminal, second.terminal, false},
      {"a terminal and its other side", first.terminal, first.master, false},
      {"a terminal and a pipe", first.terminal, pipeFds[0], false},
      {"no descriptor", first.terminal, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameTerminal(c.a, c.b), c.same) << c.name;
    EXPECT_EQ(SameTerminal(c.b, c.a), c.same) << c.name;
  }
  close(again);
  close(copy);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// The output goes away while the keys come from another terminal: the output says it failed, so
// the run ends instead of waiting for a key. A terminal that hangs up reports an error and a
// hang-up, a socket whose peer closed only the hang-up, a pipe nobody reads only the error. On
// the keys' own terminal the read's end says it instead.
TEST(TerminalOutput, AGoneSeparateOutputIsAFailure) {
  Pty keys;
  struct Case {
    const char* name;
    int output;
    int otherEnd;
  };
  Pty terminal;
  int socket[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, socket), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const Case cases[] = {
      {"a terminal", terminal.terminal, terminal.master},
      {"a socket", socket[0], socket[1]},
      {"a pipe", pipeFds[1], pipeFds[0]},
  };
  for (const Case& c : cases) {
    const TerminalOutput output(c.output, keys.terminal);
    EXPECT_FALSE(output.Failed()) << c.name;
    close(c.otherEnd);
    EXPECT_TRUE(output.Failed()) << c.name;
  }
  terminal.master = -1;
  close(socket[0]);
  close(pipeFds[1]);

  const TerminalOutput same(keys.terminal, keys.terminal);
  EXPECT_FALSE(same.Failed());
  keys.HangUp();
  EXPECT_FALSE(same.Failed()) << "the input's end tells it, not the output";
}

}  // namespace
}  // namespace host
