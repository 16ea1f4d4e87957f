// Asks the terminal what it can show: writes the graphics probe's query after everything sent so
// far, then reads the replies from the terminal's input for a short time, ending as soon as the
// device-attributes reply (which every terminal sends) has arrived. Bytes that are no part of a
// reply are keys typed meanwhile, handed back in the order they came.
#pragma once

#include <string>

#include "host/terminal/graphics_probe.h"

namespace host {

class TerminalOutput;

// Long enough for a terminal across a network hop to answer, short enough not to be noticed.
inline constexpr int kProbeTimeoutMs = 150;

struct ProbeOutcome {
  GraphicsSupport support;
  bool answered = false;  // the device-attributes reply arrived in time
  std::string typed;      // keys typed during the probe
};

ProbeOutcome ProbeTerminal(int inputFd, TerminalOutput& output, int timeoutMs = kProbeTimeoutMs);

}  // namespace host
