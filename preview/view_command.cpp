#include "preview/view_command.h"

namespace fenro {

void ViewCommand() {}

}  // namespace fenro
