// `fenro --convert IN OUT`: reads a font in one format and writes it in another, on the host,
// without the emulated PC.
#pragma once

#include "host/convert/conversion.h"
#include "host/convert/convert_options.h"

namespace host {

// zlib, libpng and FreeType, as the host has them.
const ConversionLibraries& HostConversionLibraries();

// Messages go to stderr, each one line starting "fenro: ". Returns the exit status: 0 done
// (missing or cropped glyphs are reported but not failures), 2 for options or input it cannot
// take (a bad file, a glyph larger than the cell), 1 when the output cannot be written.
int RunConvert(const ConvertOptions& options);

}  // namespace host
