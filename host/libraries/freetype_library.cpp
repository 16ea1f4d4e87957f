// FreeType, which only a conversion from TrueType or OpenType uses, loaded by that conversion.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_OUTLINE_H
#include FT_WINFONTS_H

#include "pc/posix_folder/loaded_library.h"

namespace {
// The one handle behind all the forwards below, private to this file. The library's file name
// comes from a macro set by the build, and it has to name a FreeType whose binary interface
// matches the headers included above, since the structures are shared with it directly.
pc::LoadedLibrary freetype(FENRO_FREETYPE_SONAME);
}  // namespace

// The calls depend on one another as in FreeType itself: FT_Init_FreeType gives the library that
// FT_New_Memory_Face needs, and a face has to exist before its sizes, charmaps or glyphs are used.
// FT_New_Memory_Face does not copy the font's bytes, so the caller keeps them alive until
// FT_Done_Face. FT_Get_First_Char and FT_Get_Next_Char report the end of the charmap by setting
// the glyph index to 0, not by the code they return.
FENRO_FORWARD(freetype, FT_Error, FT_Init_FreeType, (FT_Library * library), (library))
FENRO_FORWARD(freetype, FT_Error, FT_Done_FreeType, (FT_Library library), (library))
FENRO_FORWARD(freetype, FT_Error, FT_New_Memory_Face,
              (FT_Library library, const FT_Byte* bytes, FT_Long size, FT_Long index,
               FT_Face* face),
              (library, bytes, size, index, face))
FENRO_FORWARD(freetype, FT_Error, FT_Done_Face, (FT_Face face), (face))
FENRO_FORWARD(freetype, FT_ULong, FT_Get_First_Char, (FT_Face face, FT_UInt* glyph), (face, glyph))
FENRO_FORWARD(freetype, FT_ULong, FT_Get_Next_Char, (FT_Face face, FT_ULong code, FT_UInt* glyph),
              (face, code, glyph))
FENRO_FORWARD(freetype, FT_Error, FT_Get_Glyph_Name,
              (FT_Face face, FT_UInt glyph, FT_Pointer buffer, FT_UInt size),
              (face, glyph, buffer, size))
FENRO_FORWARD(freetype, FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph, FT_Int32 flags),
              (face, glyph, flags))
FENRO_FORWARD(freetype, FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode mode),
              (slot, mode))
FENRO_FORWARD(freetype, void, FT_Outline_Get_CBox, (const FT_Outline* outline, FT_BBox* box),
              (outline, box))
FENRO_FORWARD(freetype, FT_Error, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding),
              (face, encoding))
FENRO_FORWARD(freetype, FT_Error, FT_Set_Charmap, (FT_Face face, FT_CharMap charmap),
              (face, charmap))
FENRO_FORWARD(freetype, FT_Error, FT_Select_Size, (FT_Face face, FT_Int strike), (face, strike))
FENRO_FORWARD(freetype, FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt width, FT_UInt height),
              (face, width, height))
FENRO_FORWARD(freetype, FT_Error, FT_Get_WinFNT_Header, (FT_Face face, FT_WinFNT_HeaderRec* header),
              (face, header))
FENRO_FORWARD(freetype, FT_Error, FT_Get_BDF_Charset_ID,
              (FT_Face face, const char** encoding, const char** registry),
              (face, encoding, registry))
