#include "fontfile/font_file.h"

namespace fenro {

// Until fonts are read from disk the editor works on the all-blank font it starts with.
void GetFont() {}

void SaveFont() {}

void ResetFontFileState() {}

}  // namespace fenro
