#include "preview/preview_state.h"

namespace fenro {

void ResetPreviewState() {}

}  // namespace fenro
