#include "fontfile/font_file.h"

namespace fenro {

void ResetFontFileState() {}

}  // namespace fenro
