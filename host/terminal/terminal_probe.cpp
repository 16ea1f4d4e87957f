#include "host/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "host/terminal/terminal_output.h"

namespace host {

ProbeOutcome ProbeTerminal(int inputFd, TerminalOutput& output, const std::string& query,
                           int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  GraphicsProbe probe;
  output.Write(query);  // the time counts from here: the query has gone out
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
  outcome.reportedRow = probe.ReportedRow();
  outcome.typed = probe.TakeTyped(true);
  return outcome;
}

std::string SixelPlacementMode(int inputFd, TerminalOutput& output, int cellHeight,
                               std::string& typed) {
  // Transparent zeros (P2 = 1) and no colour: nothing is drawn, only the cursor may move.
  const int height = 2 * std::max(cellHeight, 1);
  std::string image = "\x1bP0;1;0q\"1;1;1;" + std::to_string(height);
  for (int band = 0; band < height; band += 6) image += band == 0 ? "?" : "-?";
  image += "\x1b\\";
  for (std::string_view mode : {kSixelScrollingOn, kSixelScrollingOff}) {
    const std::string query =
        "\x1b"
        "7" +
        std::string(mode) + "\x1b[1;1H" + image +
        "\x1b[6n\x1b"
        "8" +
        std::string(kDeviceAttributesQuery);
    ProbeOutcome outcome = ProbeTerminal(inputFd, output, query);
    typed += outcome.typed;
    if (outcome.reportedRow > 1) return std::string(mode);
    if (!outcome.answered) break;  // a terminal that does not answer: no use asking again
  }
  output.Write(kSixelScrollingOn);
  return std::string(kSixelScrollingOn);
}

}  // namespace host
