// A grey image as PNG bytes, through libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "font/specimen.h"

namespace host {

// Empty when libpng fails.
std::vector<uint8_t> EncodeGreyPng(const fenro::GreyImage& image);

}  // namespace host
