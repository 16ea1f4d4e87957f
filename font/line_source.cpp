/*
 * Cuts text in memory into lines, handed out as views without copying.
 */
#include "font/line_source.h"

namespace fenro {

bool TextLines::Next(std::string_view& line) {
  if (at_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', at_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(at_, end - at_);
  // Can pass the size by one, hence the >= above.
  at_ = end + 1;
  return true;
}

}  // namespace fenro
