/*
 * Calls one reset per module and zeroes LastKey itself; a module that gains global state of its
 * own needs its reset called here too.
 */
#include "app/program_state.h"

#include "dialogs/dialogs_state.h"
#include "editor/editor_loop.h"
#include "fontfile/font_file.h"
#include "preview/preview_state.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "settings/settings.h"

namespace fenro {

void ResetProgramState() {
  ResetConsoleState();
  ResetScreenWriterState();
  LastKey = 0;
  ResetSettings();
  ResetDialogsState();
  ResetEditorState();
  ResetFontFileState();
  ResetPreviewState();
}

}  // namespace fenro
