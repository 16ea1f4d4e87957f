/* The modules of FreeType the page's conversions use: the drivers of the formats FENRO reads
   through FreeType (TrueType and OpenType bitmaps, PCF, Windows FNT/FON) and what they call on
   (sfnt, PostScript glyph names, the monochrome renderer); not the PostScript, CFF, BDF (FENRO
   reads BDF itself), SDF or SVG modules, nor the auto-hinter and the anti-aliasing renderer,
   since unhinted one-bit glyphs need neither. */
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Driver_ClassRec, winfnt_driver_class)
FT_USE_MODULE(FT_Driver_ClassRec, pcf_driver_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_raster1_renderer_class)
