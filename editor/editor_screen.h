// The editor's screen: banner, command bar, editing grid, character table, status line, key-help
// line and help panel.
#pragma once

namespace fenro {

// The banner line and the empty banner box at the top of the screen; ScreenAttr is NormalAttr
// afterwards. Every dialog that writes into the banner box starts with it.
void DrawBanner();

}  // namespace fenro
