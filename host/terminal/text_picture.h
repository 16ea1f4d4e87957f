// The machine's picture in Unicode braille characters for terminals without image support: each
// cell holds 2 x 4 dots, the picture scaled to the cells it may use.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/picture.h"

namespace host {

// `rows` lines of `columns` characters in UTF-8: braille patterns, a blank where no dot is lit.
// A braille dot is lit when any picture dot it covers is lit, so thin strokes stay visible when
// the picture is scaled down.
std::vector<std::string> TextPicture(const Picture& picture, int columns, int rows);

}  // namespace host
