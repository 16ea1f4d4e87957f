// gzip compression through zlib, for the console's .psf.gz fonts.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

bool IsGzip(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& plain);

// Unpacks every member of a gzip file, one after another. Throws fenro::FormatError naming the
// offset in the packed bytes where zlib found the fault, where data that are no member follow
// the last one, or where the unpacked bytes pass the cap of a font file (font/input_limits.h).
std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& packed);

}  // namespace host
