// The font file and the Get and Save commands.
#pragma once

namespace fenro {

// The Get command: asks for a name and reads that font file into TheFont.
void GetFont();
// The Save command: asks for a name and writes TheFont to that file.
void SaveFont();

void ResetFontFileState();

}  // namespace fenro
