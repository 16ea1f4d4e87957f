// The wait loop blocks in read(2) on a descriptor of the terminal that is its own. A signal that
// comes after the loop looked at the flags, but before its read began, must still make that read
// return at once; and the non-blocking mode that does it must reach no other open file of the
// terminal (the shell's).
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "host/terminal/own_terminal_input.h"
#include "host/terminal/terminal_signals.h"

namespace host {
namespace {

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    termios raw{};
    cfmakeraw(&raw);  // a key is there to read at once, as in the editor
    ASSERT_EQ(openpty(&master_, &terminal_, nullptr, &raw, nullptr), 0);
  }
  void TearDown() override {
    close(master_);
    close(terminal_);
  }
  int master_ = -1;
  int terminal_ = -1;
};

TEST_F(PseudoTerminal, TheOwnDescriptorIsAnotherOpenFileOfTheSameTerminal) {
  OwnTerminalInput own(terminal_);
  ASSERT_GE(own.Fd(), 0);
  ASSERT_EQ(fcntl(own.Fd(), F_SETFL, fcntl(own.Fd(), F_GETFL) | O_NONBLOCK), 0);
  EXPECT_EQ(fcntl(terminal_, F_GETFL) & O_NONBLOCK, 0) << "the flag reached the inherited one";
  ASSERT_EQ(write(master_, "k", 1), 1);
  char byte = 0;
  EXPECT_EQ(read(own.Fd(), &byte, 1), 1);
  EXPECT_EQ(byte, 'k');
}

TEST(OwnTerminalInput, NoneForWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(OwnTerminalInput(fds[0]).Fd(), -1);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(PseudoTerminal, ASignalBeforeTheReadMakesItReturnAtOnce) {
  OwnTerminalInput own(terminal_);
  ASSERT_GE(own.Fd(), 0);
  TerminalModes modes;
  modes.Save(-1, -1);
  TerminalSignals::Install(modes, -1);
  TerminalSignals::InterruptReadsOf(own.Fd());
  alarm(10);  // a read that blocks after all fails the test instead of hanging it

  TerminalSignals::RearmReads();
  EXPECT_FALSE(TerminalSignals::TakeResize());  // the loop looks at the flags: nothing yet
  raise(SIGWINCH);                              // then the signal, before the read begins
  char byte = 0;
  errno = 0;
  EXPECT_EQ(read(own.Fd(), &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(fcntl(terminal_, F_GETFL) & O_NONBLOCK, 0);

  // The next round: rearmed before the look, the read blocks until a key comes.
  TerminalSignals::RearmReads();
  EXPECT_TRUE(TerminalSignals::TakeResize());
  EXPECT_EQ(fcntl(own.Fd(), F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(write(master_, "k", 1), 1);
  EXPECT_EQ(read(own.Fd(), &byte, 1), 1);
  EXPECT_EQ(byte, 'k');

  alarm(0);
  TerminalSignals::Uninstall();
}

}  // namespace
}  // namespace host
