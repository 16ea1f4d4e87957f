// Choices the user makes for the terminal front-end (host options).
#pragma once

#include "font/code_page.h"

namespace host {

enum class GraphicsChoice { Auto, Sixel, Kitty, Text };

struct TerminalOptions {
  GraphicsChoice graphics = GraphicsChoice::Auto;  // how the graphics presenter draws pictures
  fenro::CodePage codePage = fenro::Cp437Page();   // the text screen's characters, typed and shown
};

}  // namespace host
