#include "editor/editor_loop.h"

namespace fenro {

void EditorLoop() {}

void ResetEditorState() {}

}  // namespace fenro
