// zlib, which only a gzipped PSF and the kitty graphics preview use, loaded by them.
#include <zlib.h>

#include "pc/posix_folder/loaded_library.h"

namespace {
// Shared by the deflate and inflate forwards alike; the file name comes from the build.
pc::LoadedLibrary zlib(FENRO_ZLIB_SONAME);
}  // namespace

// The names ending in an underscore are the real functions: deflateInit2 and inflateInit2 are
// macros of zlib.h that add the header's version string and the size of z_stream. Passing both on
// unchanged lets the loaded library refuse a caller built for an incompatible version or structure
// layout.
FENRO_FORWARD(zlib, int, deflateInit2_,
              (z_streamp stream, int level, int method, int window, int memory, int strategy,
               const char* version, int size),
              (stream, level, method, window, memory, strategy, version, size))
FENRO_FORWARD(zlib, int, deflate, (z_streamp stream, int flush), (stream, flush))
FENRO_FORWARD(zlib, int, deflateEnd, (z_streamp stream), (stream))
FENRO_FORWARD(zlib, uLong, deflateBound, (z_streamp stream, uLong size), (stream, size))
FENRO_FORWARD(zlib, int, inflateInit2_,
              (z_streamp stream, int window, const char* version, int size),
              (stream, window, version, size))
FENRO_FORWARD(zlib, int, inflate, (z_streamp stream, int flush), (stream, flush))
FENRO_FORWARD(zlib, int, inflateEnd, (z_streamp stream), (stream))
FENRO_FORWARD(zlib, int, compress2,
              (Bytef * to, uLongf* to_size, const Bytef* from, uLong from_size, int level),
              (to, to_size, from, from_size, level))
FENRO_FORWARD(zlib, uLong, compressBound, (uLong size), (size))
