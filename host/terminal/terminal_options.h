// Choices the user makes for the terminal front-end (host options).
#pragma once

namespace host {

enum class GraphicsChoice { Auto, Sixel, Kitty, Text };

struct TerminalOptions {
  GraphicsChoice graphics = GraphicsChoice::Auto;  // how the graphics presenter draws pictures
};

}  // namespace host
