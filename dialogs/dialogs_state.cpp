/*
 * Empties the dialogs' listing by zeroing its count, not its entries.
 */
#include "dialogs/dialogs_state.h"

#include "dialogs/name_list.h"

namespace fenro {

void ResetDialogsState() {
  NameCount = 0;
  DirectoryMode = false;
}

}  // namespace fenro
