// A crash signal while the front-end holds the terminal: the handler puts the terminal back
// before the process dies of the signal.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

#include "host/terminal/terminal_front_end.h"

namespace host {
namespace {

TEST(TerminalCrash, SegfaultRestoresModesAndScreenThenDiesOfTheSignal) {
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("TERM", "xterm-256color", 1);
    std::string error;
    auto front = TerminalFrontEnd::Open(stdin, stdout, TerminalOptions{}, error);
    if (!front) _exit(99);
    termios raw{};
    tcgetattr(STDIN_FILENO, &raw);
    if ((raw.c_lflag & ICANON) != 0) _exit(98);  // not raw: nothing to show
    front->BytesWritten();                       // everything so far is on the terminal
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
  const size_t left = output.rfind("\033[?1049l");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos) << "the alternate screen was not left";
  EXPECT_GT(left, entered);
  EXPECT_NE(output.find("\033[?25h", left - 40), std::string::npos) << "cursor shown again";
  // The pty keeps the modes the dying process left: cooked again.
  termios modes{};
  ASSERT_EQ(tcgetattr(master, &modes), 0);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  close(master);
}

}  // namespace
}  // namespace host
