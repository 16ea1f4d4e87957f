#include "font/the_font.h"

namespace fenro {

Font TheFont{};

}  // namespace fenro
