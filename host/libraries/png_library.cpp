// libpng, which only a PNG specimen and the kitty graphics preview use, loaded by them.
#include <png.h>

#include "pc/posix_folder/loaded_library.h"

namespace {
// The one handle behind the forwards below, private to this file; the build's macro gives the
// library's file name, which has to fit the included png.h.
pc::LoadedLibrary png(FENRO_PNG_SONAME);
}  // namespace

// A PNG is written in a fixed order: create the write and info structures, set the output
// function, set the header and any palette, then png_write_info, the rows and png_write_end.
// png_set_longjmp_fn is here because the png_jmpbuf macro of png.h expands to a call of it, so
// code that never writes that name still needs it. By libpng's default an error leaves through
// that jump buffer instead of returning, so a caller has to set the jump before the calls that can
// fail.
FENRO_FORWARD(png, png_structp, png_create_write_struct,
              (png_const_charp version, png_voidp error, png_error_ptr error_fn,
               png_error_ptr warning_fn),
              (version, error, error_fn, warning_fn))
FENRO_FORWARD(png, png_infop, png_create_info_struct, (png_const_structrp png_ptr), (png_ptr))
FENRO_FORWARD(png, void, png_destroy_write_struct, (png_structpp png_ptr, png_infopp info),
              (png_ptr, info))
FENRO_FORWARD(png, png_voidp, png_get_io_ptr, (png_const_structrp png_ptr), (png_ptr))
FENRO_FORWARD(png, jmp_buf*, png_set_longjmp_fn,
              (png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t size),
              (png_ptr, longjmp_fn, size))
FENRO_FORWARD(png, void, png_set_write_fn,
              (png_structrp png_ptr, png_voidp io, png_rw_ptr write, png_flush_ptr flush),
              (png_ptr, io, write, flush))
FENRO_FORWARD(png, void, png_set_IHDR,
              (png_const_structrp png_ptr, png_inforp info, png_uint_32 width, png_uint_32 height,
               int depth, int colour, int interlace, int compression, int filter),
              (png_ptr, info, width, height, depth, colour, interlace, compression, filter))
FENRO_FORWARD(png, void, png_set_PLTE,
              (png_structrp png_ptr, png_inforp info, png_const_colorp palette, int count),
              (png_ptr, info, palette, count))
FENRO_FORWARD(png, void, png_set_sRGB, (png_const_structrp png_ptr, png_inforp info, int intent),
              (png_ptr, info, intent))
FENRO_FORWARD(png, void, png_set_compression_level, (png_structrp png_ptr, int level),
              (png_ptr, level))
FENRO_FORWARD(png, void, png_set_filter, (png_structrp png_ptr, int method, int filters),
              (png_ptr, method, filters))
FENRO_FORWARD(png, void, png_write_info, (png_structrp png_ptr, png_const_inforp info),
              (png_ptr, info))
FENRO_FORWARD(png, void, png_write_row, (png_structrp png_ptr, png_const_bytep row), (png_ptr, row))
FENRO_FORWARD(png, void, png_write_end, (png_structrp png_ptr, png_inforp info), (png_ptr, info))
