/*
 * Matches an SGR mouse report at the start of a byte string, then turns its numbers into a pointer
 * event. MatchMouseReport fills the report and length only on Whole; AsPointerEvent may still give
 * no event for a well-formed report. No state is kept between calls, so after Partial the match
 * starts again from the Esc.
 */
#include "host/terminal/mouse_report.h"

namespace host {
namespace {

constexpr int kMotion = 32;
constexpr int kWheel = 64;
constexpr int kButtons = 3;
// Five digits reach at most 99999, so the decimal sums cannot overflow an int.
constexpr int kLongestNumber = 5;

}  // namespace

std::optional<PointerEvent> MouseReport::AsPointerEvent() const {
  using Action = PointerEvent::Action;
  const int column0 = column - 1;
  const int row0 = row - 1;
  if ((button & kWheel) != 0) {
    if (release) return std::nullopt;
    if ((button & kButtons) == 0) return PointerEvent{Action::WheelUp, column0, row0};
    if ((button & kButtons) == 1) return PointerEvent{Action::WheelDown, column0, row0};
    return std::nullopt;
  }
  // Drops 35 (32 + 3) too, motion with no button held.
  if ((button & kButtons) != 0) return std::nullopt;  // only the main button draws
  if (release) return PointerEvent{Action::Release, column0, row0};
  // ESC [ < 32;10;5 M becomes Move at column 9, row 4.
  return PointerEvent{(button & kMotion) != 0 ? Action::Move : Action::Press, column0, row0};
}

ReportMatch MatchMouseReport(std::string_view bytes, std::size_t& length, MouseReport& report) {
  static constexpr std::string_view kIntroducer = "\033[<";
  const std::size_t prefix = bytes.size() < kIntroducer.size() ? bytes.size() : kIntroducer.size();
  // Empty input or a lone Esc passes here and comes out Partial, not None.
  if (bytes.substr(0, prefix) != kIntroducer.substr(0, prefix)) return ReportMatch::None;
  if (bytes.size() < kIntroducer.size()) return ReportMatch::Partial;
  int numbers[3] = {0, 0, 0};
  int field = 0;
  int digits = 0;
  for (std::size_t at = kIntroducer.size(); at < bytes.size(); ++at) {
    const char ch = bytes[at];
    if (ch >= '0' && ch <= '9') {
      if (++digits > kLongestNumber) return ReportMatch::None;
      numbers[field] = numbers[field] * 10 + (ch - '0');
    } else if (ch == ';' && field < 2 && digits > 0) {
      ++field;
      digits = 0;
    } else if ((ch == 'M' || ch == 'm') && field == 2 && digits > 0) {
      report.button = numbers[0];
      report.column = numbers[1];
      report.row = numbers[2];
      report.release = ch == 'm';
      length = at + 1;
      return ReportMatch::Whole;
    } else {
      return ReportMatch::None;
    }
  }
  return ReportMatch::Partial;
}

}  // namespace host
