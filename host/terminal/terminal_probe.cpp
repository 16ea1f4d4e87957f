#include "host/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "host/terminal/terminal_output.h"

namespace host {

ProbeOutcome ProbeTerminal(int inputFd, TerminalOutput& output, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  GraphicsProbe probe;
  output.Write(GraphicsProbeQuery());
  output.Flush();  // the time counts from when the query has gone out
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[512];
  while (!probe.Complete()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{inputFd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;  // a signal: its flag is seen by the loop afterwards
      break;
    }
    if (ready == 0) break;
    const ssize_t n = read(inputFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // end of input or an error: nothing more will answer
    probe.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ProbeOutcome outcome;
  outcome.support = probe.Support();
  outcome.answered = probe.Complete();
  outcome.typed = probe.TakeTyped(true);
  return outcome;
}

}  // namespace host
