// Asks the terminal what it can show: writes the graphics probe's query after everything sent so
// far, then reads the replies from the terminal's input for a short time, ending as soon as the
// device-attributes reply (which every terminal sends) has arrived. Bytes that are no part of a
// reply are keys typed meanwhile, handed back in the order they came.
#pragma once

#include <string>
#include <string_view>

#include "host/terminal/graphics_probe.h"

namespace host {

class TerminalOutput;

// Long enough for a terminal across a network hop to answer, short enough not to be noticed.
inline constexpr int kProbeTimeoutMs = 150;

struct ProbeOutcome {
  GraphicsSupport support;
  bool answered = false;  // the device-attributes reply arrived in time
  int reportedRow = 0;    // the cursor position report's row, when the query asked for one
  std::string typed;      // keys typed during the probe
};

// Writes `query` (which ends with the device-attributes query) and reads the replies.
ProbeOutcome ProbeTerminal(int inputFd, TerminalOutput& output,
                           const std::string& query = GraphicsProbeQuery(),
                           int timeoutMs = kProbeTimeoutMs);

// Sixel images are placed at the text cursor only in sixel scrolling mode (DECSDM reset), and
// some terminals had the mode's two states swapped; in the other state images go to the top left
// corner. Each state is tried with an image that draws nothing, two cell rows high, at the top
// left: the state after which the cursor has moved down places images at the cursor. Returns the
// sequence that sets that state (DECSDM reset when neither moved the cursor); keys typed
// meanwhile are added to `typed`.
std::string SixelPlacementMode(int inputFd, TerminalOutput& output, int cellHeight,
                               std::string& typed);
inline constexpr std::string_view kSixelScrollingOn = "\x1b[?80l";
inline constexpr std::string_view kSixelScrollingOff = "\x1b[?80h";

}  // namespace host
