/* Included before every source of the page's FreeType: its list of modules and its options are
   FENRO's. */
#define FT_CONFIG_MODULES_H "fenro_ftmodule.h"
#define FT_CONFIG_OPTIONS_H "fenro_ftoption.h"
