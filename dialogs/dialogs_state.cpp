#include "dialogs/dialogs_state.h"

namespace fenro {

void ResetDialogsState() {}

}  // namespace fenro
