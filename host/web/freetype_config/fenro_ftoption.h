/* FreeType's own options, less the parts FENRO's conversions never reach. They load every glyph
   with FT_LOAD_NO_HINTING and render it with FT_RENDER_MODE_MONO, at a font's default instance,
   without colour: so no glyph program runs (the bytecode interpreter and its subpixel modes), no
   variation is applied (GX/OpenType variations), and no colour layers, SVG glyphs or incremental
   loading are asked for. The glyphs drawn are the same as with the full library, which the
   native program uses. */
#include <freetype/config/ftoption.h>

#undef TT_CONFIG_OPTION_BYTECODE_INTERPRETER
#undef TT_USE_BYTECODE_INTERPRETER
#undef TT_CONFIG_OPTION_SUBPIXEL_HINTING
#undef TT_SUPPORT_SUBPIXEL_HINTING_MINIMAL
#undef TT_SUPPORT_SUBPIXEL_HINTING_INFINALITY
#undef TT_CONFIG_OPTION_GX_VAR_SUPPORT
#undef TT_CONFIG_OPTION_COLOR_LAYERS
#undef TT_SUPPORT_COLRV1
#undef FT_CONFIG_OPTION_SVG
#undef FT_CONFIG_OPTION_INCREMENTAL
