/* Included before every source of the page's FreeType: its list of modules is FENRO's. */
#define FT_CONFIG_MODULES_H "fenro_ftmodule.h"
