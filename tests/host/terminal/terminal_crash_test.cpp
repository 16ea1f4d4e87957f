// A crash signal while the front-end holds the terminal: the handler puts the terminal back
// before the process dies of the signal. And every other signal that ends a process, sent from
// outside while the program waits for a key: the terminal is put back first.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/mouse_report.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"

namespace host {
namespace {

// A child process on a new 80 x 25 pseudo-terminal, whose other end is master.
pid_t ForkOnTerminal(int& master) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  return forkpty(&master, nullptr, nullptr, &size);
}

// In that child: the terminal front-end on it, as an xterm in a UTF-8 locale.
std::unique_ptr<TerminalFrontEnd> OpenFrontEndInChild() {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("TERM", "xterm-256color", 1);
  std::string error;
  auto front = TerminalFrontEnd::Open(stdin, stdout, TerminalOptions{}, error);
  if (!front) _exit(99);
  return front;
}

// The terminal as the run gave it back: the alternate screen left after it was entered, the
// mouse's reports off after they were on, and the pty cooked again (it keeps the modes the
// process left, even one that died).
void ExpectTerminalGivenBack(const std::string& output, size_t entered, int master) {
  const size_t left = output.rfind("\033[?1049l");
  ASSERT_NE(left, std::string::npos) << "the alternate screen was not left";
  EXPECT_GT(left, entered);
  ASSERT_NE(output.rfind(kMouseReportsOff), std::string::npos) << "mouse left on";
  EXPECT_GT(output.rfind(kMouseReportsOff), output.rfind(kMouseReportsOn)) << "mouse still on";
  termios modes{};
  ASSERT_EQ(tcgetattr(master, &modes), 0);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
}

TEST(TerminalCrash, SegfaultRestoresModesAndScreenThenDiesOfTheSignal) {
  int master = -1;
  const pid_t child = ForkOnTerminal(master);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<TerminalFrontEnd> front = OpenFrontEndInChild();
    termios raw{};
    tcgetattr(STDIN_FILENO, &raw);
    if ((raw.c_lflag & ICANON) != 0) _exit(98);  // not raw: nothing to show
    raise(SIGSEGV);
    _exit(97);
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child is gone
    output.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const size_t entered = output.find("\033[?1049h");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalGivenBack(output, entered, master));
  const size_t left = output.rfind("\033[?1049l");
  EXPECT_NE(output.find("\033[?25h", left - 40), std::string::npos) << "cursor shown again";
  close(master);
}

// What a signal does to a run.
enum class Outcome {
  DiesOfIt,    // the process dies of the signal
  EndsTheRun,  // the run ends with status 128 + the signal
  Ignored,     // the run goes on (a key typed afterwards still arrives)
};

struct SignalCase {
  int signo;
  Outcome outcome;
};

std::string SignalName(const SignalCase& c) {
  const char* abbrev = sigabbrev_np(c.signo);
  if (c.signo == SIGRTMIN) return "RTMIN";
  if (c.signo == SIGRTMAX) return "RTMAX";
  return abbrev != nullptr ? abbrev : std::to_string(c.signo);
}

std::vector<SignalCase> SignalCases() {
  std::vector<SignalCase> cases;
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({signo, Outcome::EndsTheRun});
  for (int signo :
       {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU, SIGXFSZ,
        SIGTRAP, SIGSYS, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    cases.push_back({signo, Outcome::DiesOfIt});
  }
  cases.push_back({SIGRTMIN, Outcome::DiesOfIt});
  cases.push_back({SIGRTMAX, Outcome::DiesOfIt});
  cases.push_back({SIGPIPE, Outcome::Ignored});
  return cases;
}

constexpr int kTypedKeyStatus = 42;

// Reads the pty until `text` has come (true) or the child has gone (false).
bool ReadUntil(int master, std::string& output, const std::string& text) {
  char buffer[4096];
  while (output.find(text) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// In that child: the front-end and a machine it presents.
struct ChildProgram {
  ChildProgram() { machine.SetFrontEnd(front.get()); }
  std::unique_ptr<TerminalFrontEnd> front = OpenFrontEndInChild();
  pc::Machine machine{pc::Machine::Options{}};
};

// Forks a child on a new 80 x 25 terminal (its other end is master) that runs `run` on a
// ChildProgram, restores the terminal and ends with the status `run` returns, or with that of the
// run's end (128 + a signal). The parent gets the child's pid, or -1.
pid_t ForkProgram(int& master, const std::function<int(ChildProgram&)>& run) {
  const pid_t child = ForkOnTerminal(master);
  if (child != 0) return child;
  ChildProgram program;
  int status = 0;
  try {
    status = run(program);
  } catch (const pc::ProgramExit& exit) {
    status = exit.code;
  }
  program.front->Restore();
  _exit(status);
}

// What the child shows once it waits for a key: the parent reads until it has come.
void ShowWaiting(pc::Machine& machine) {
  const std::string ready = "WAITING";
  for (size_t k = 0; k < ready.size(); ++k) {
    machine.Poke(machine.TextSegment(), static_cast<uint16_t>(k * 2), ready[k]);
    machine.Poke(machine.TextSegment(), static_cast<uint16_t>(k * 2 + 1), 0x07);
  }
}

class TerminalSignalTable : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalSignalTable, RestoresTheTerminalFirst) {
  const SignalCase c = GetParam();
  int master = -1;
  const pid_t child = ForkProgram(master, [](ChildProgram& program) {
    program.machine.SetCursorShape(0x2000);  // hidden, so restoring must show it again
    ShowWaiting(program.machine);
    while (program.machine.ReadKey() != 'x') {
    }
    return kTypedKeyStatus;
  });
  ASSERT_GE(child, 0);
  std::string output;
  ASSERT_TRUE(ReadUntil(master, output, "WAITING")) << "the child did not start";
  const size_t entered = output.find("\033[?1049h");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_EQ(kill(child, c.signo), 0);
  if (c.outcome == Outcome::Ignored) {
    usleep(100 * 1000);
    ASSERT_EQ(write(master, "x", 1), 1);
  }
  ReadUntil(master, output, "\n\n\n\nnever");  // everything until the child has gone
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  switch (c.outcome) {
    case Outcome::DiesOfIt:
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.signo);
      break;
    case Outcome::EndsTheRun:
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signo);
      break;
    case Outcome::Ignored:
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), kTypedKeyStatus);
      break;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalGivenBack(output, entered, master));
  const size_t hidden = output.rfind("\033[?25l");
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_NE(output.find("\033[?25h", hidden), std::string::npos) << "cursor shown again";
  termios modes{};
  ASSERT_EQ(tcgetattr(master, &modes), 0);
  EXPECT_NE(modes.c_lflag & ISIG, 0u);
  close(master);
}

INSTANTIATE_TEST_SUITE_P(EverySignalThatEndsAProcess, TerminalSignalTable,
                         ::testing::ValuesIn(SignalCases()),
                         [](const auto& info) { return SignalName(info.param); });

// A terminal that stops reading (a stalled connection, a frozen window): the writes to it wait,
// and a signal that ends the process must still end it, with the terminal's modes put back,
// instead of waiting for the terminal for ever.
class StalledTerminal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StalledTerminal, ASignalStillEndsTheRun) {
  const SignalCase c = GetParam();
  int master = -1;
  const pid_t child = ForkProgram(master, [](ChildProgram& program) {
    pc::Machine& machine = program.machine;
    // Screen after screen of changing colours, far more than the terminal holds unread.
    for (int round = 0; round < 2000; ++round) {
      for (uint16_t offset = 0; offset < 80 * 25 * 2; offset += 2) {
        machine.Poke(machine.TextSegment(), offset, static_cast<uint8_t>('A' + round % 26));
        machine.Poke(machine.TextSegment(), static_cast<uint16_t>(offset + 1),
                     static_cast<uint8_t>(1 + (offset / 2 + round) % 127));
      }
      program.front->Present(machine);
    }
    return kTypedKeyStatus;  // the terminal took it all: it did not stall
  });
  ASSERT_GE(child, 0);
  usleep(300 * 1000);  // nothing is read: the child's writes stall
  ASSERT_EQ(kill(child, c.signo), 0);
  int status = 0;
  pid_t ended = 0;
  for (int k = 0; k < 500 && ended == 0; ++k) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(10 * 1000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the signal did not end the run within 5 seconds";
  }
  if (c.outcome == Outcome::EndsTheRun) {
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signo);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signo);
  }
  termios modes{};
  ASSERT_EQ(tcgetattr(master, &modes), 0);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  close(master);
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, StalledTerminal,
                         ::testing::Values(SignalCase{SIGTERM, Outcome::EndsTheRun},
                                           SignalCase{SIGHUP, Outcome::EndsTheRun},
                                           SignalCase{SIGUSR1, Outcome::DiesOfIt}),
                         [](const auto& info) { return SignalName(info.param); });

// Signals handled while the program waits for a key on a real terminal: each is acted on at once
// (the resize repaints), the key typed afterwards still arrives, and the terminal's open file that
// the shell shares is left blocking, as it was.
TEST(TerminalWaiting, SignalsAreHandledAndTheSharedFileStaysBlocking) {
  int master = -1;
  const pid_t child = ForkProgram(master, [](ChildProgram& program) {
    ShowWaiting(program.machine);
    const uint8_t key = program.machine.ReadKey();
    const bool shared = (fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) == 0 &&
                        (fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) == 0;
    return key == 'x' && shared ? kTypedKeyStatus : 1;
  });
  ASSERT_GE(child, 0);
  std::string output;
  ASSERT_TRUE(ReadUntil(master, output, "WAITING")) << "the child did not start";
  for (int round = 0; round < 3; ++round) {
    output.clear();
    winsize size{};
    size.ws_row = static_cast<unsigned short>(25 + round + 1);
    size.ws_col = 80;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);  // the kernel sends SIGWINCH
    EXPECT_TRUE(ReadUntil(master, output, "WAITING")) << "no repaint after resize " << round;
  }
  ASSERT_EQ(write(master, "x", 1), 1);
  ReadUntil(master, output, "\n\n\n\nnever");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kTypedKeyStatus);
  close(master);
}

// An idle run uses no processor time, after a window resize too: the handled signal leaves the
// key wait blocking in its read again, and a timed wait that follows (the program's own pause)
// empties the wake-up pipe instead of finding it ready again and again. The child's processor
// time is counted by the kernel, whatever the load of the machine meanwhile.
TEST(TerminalWaiting, AnIdleRunUsesNoProcessorAfterAResize) {
  constexpr int kPauseMs = 600;
  int master = -1;
  const pid_t child = ForkProgram(master, [](ChildProgram& program) {
    ShowWaiting(program.machine);
    const uint8_t key = program.machine.ReadKey();
    program.machine.Wait(kPauseMs);
    return key == 'x' ? kTypedKeyStatus : 1;
  });
  ASSERT_GE(child, 0);
  std::string output;
  ASSERT_TRUE(ReadUntil(master, output, "WAITING")) << "the child did not start";
  output.clear();
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 90;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);  // the kernel sends SIGWINCH
  ASSERT_TRUE(ReadUntil(master, output, "WAITING")) << "no repaint after the resize";
  usleep(400 * 1000);  // idle, waiting for a key
  ASSERT_EQ(write(master, "x", 1), 1);
  ReadUntil(master, output, "\n\n\n\nnever");  // everything until the child has gone
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kTypedKeyStatus);
  const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  std::cout << "[ figures  ] " << cpuMs << " ms of processor time in a run of about "
            << 400 + kPauseMs << " ms\n";
  // Start-up and two screens take a few milliseconds; a loop that spins takes all of its time.
  EXPECT_LT(cpuMs, 100);
  close(master);
}

}  // namespace
}  // namespace host
