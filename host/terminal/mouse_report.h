// xterm's SGR mouse reports (mode 1006): ESC [ < button ; column ; row, then M for a press or a
// motion and m for a release. Unlike the older encoding they name any column and row, past 223
// too, and say which button came up.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "host/pointer/pointer_event.h"

namespace host {

// The terminal's mouse modes while the program runs: reports of presses, releases and motion
// with a button held (1002), in the SGR form (1006).
inline constexpr std::string_view kMouseReportsOn = "\033[?1002h\033[?1006h";
inline constexpr std::string_view kMouseReportsOff = "\033[?1006l\033[?1002l";

struct MouseReport {
  int button = 0;  // the code as sent: buttons in bits 0-1, motion 32, wheel 64, modifiers 4-16
  int column = 1;  // 1-based terminal cell
  int row = 1;
  bool release = false;
  // What the report means to the pointer, in terminal cells from 0; none for other buttons.
  std::optional<PointerEvent> AsPointerEvent() const;
};

enum class ReportMatch { None, Partial, Whole };

// Whether bytes (from an Esc) begin with a report: none, the beginning of one cut short, or a
// whole one, whose length is then set and whose contents go into report.
ReportMatch MatchMouseReport(std::string_view bytes, std::size_t& length, MouseReport& report);

}  // namespace host
