// The banner at the top of the screen, shared by the editor screen and every dialog that writes
// into its box.
#pragma once

namespace fenro {

// The banner line and the empty banner box at the top of the screen; ScreenAttr is NormalAttr
// afterwards. Every dialog that writes into the banner box starts with it.
void DrawBanner();

}  // namespace fenro
