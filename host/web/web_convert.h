// The page's font conversions, with the readers and writers of `fenro --convert` and its
// defaults (code page 437, no crop, the family "Fenro", the specimen at scale 2). Compression
// and PNG are the page's: it unpacks gzip before and packs it after, and draws the specimen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/specimen.h"

namespace host {

// A PSF, BDF or .hex font (format "psf", "bdf" or "hex") as a KDF file. Empty, with error set,
// when the font cannot be read; notes tells of codes left blank and glyphs cropped.
std::vector<uint8_t> WebFontToKdf(const std::vector<uint8_t>& bytes, const std::string& format,
                                  std::string& error, std::string& notes);
// A KDF file as "psf", "bdf" or "hex".
std::vector<uint8_t> WebKdfToFont(const std::vector<uint8_t>& kdf, const std::string& format,
                                  std::string& error);
// The specimen of a KDF file, one grey byte a pixel.
fenro::GreyImage WebKdfSpecimen(const std::vector<uint8_t>& kdf);

}  // namespace host
