/* The modules of FreeType the page's conversions use: the drivers of the formats FENRO reads
   through FreeType (TrueType and OpenType bitmaps, PCF, Windows FNT/FON) and what they call on
   (sfnt, PostScript glyph names, the auto-hinter, the renderers); not the PostScript, CFF, BDF
   (FENRO reads BDF itself) and SDF or SVG modules. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Driver_ClassRec, winfnt_driver_class)
FT_USE_MODULE(FT_Driver_ClassRec, pcf_driver_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
FT_USE_MODULE(FT_Renderer_Class, ft_raster1_renderer_class)
