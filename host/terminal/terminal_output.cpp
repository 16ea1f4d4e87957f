/*
 * Sends bytes straight to the terminal descriptor, retrying until all are taken; the first hard
 * error latches, after which writes are silently dropped and Failed() reports it.
 */
#include "host/terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "host/terminal/own_terminal_input.h"
#include "host/terminal/terminal_signals.h"

namespace host {

TerminalOutput::TerminalOutput(int terminalFd, int inputFd)
    : terminalFd_(terminalFd), hangUpEndsInput_(SameTerminal(terminalFd, inputFd)) {}

void TerminalOutput::Write(std::string_view bytes) {
  if (failed_) return;
  // The retries below would keep a signal from the loop, so within this scope the end and fatal
  // handlers finish the process themselves.
  const TerminalSignals::WritingScope writing;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = write(terminalFd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // Someone made the terminal non-blocking: wait until it takes more.
        pollfd p{terminalFd_, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      failed_ = true;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool TerminalOutput::Failed() const {
  if (failed_) return true;
  if (hangUpEndsInput_) return false;
  pollfd p{terminalFd_, POLLOUT, 0};
  // Zero timeout: this asks without waiting, and POLLOUT alone is no failure.
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

}  // namespace host
