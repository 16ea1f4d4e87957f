// The font file and the Get and Save commands.
#pragma once

namespace fenro {

void ResetFontFileState();

}  // namespace fenro
