// The editor's command loop.
#pragma once

namespace fenro {

// Runs the editor from the first key to a confirmed Quit.
void EditorLoop();

void ResetEditorState();

}  // namespace fenro
