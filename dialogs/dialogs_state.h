// State shared by the dialogs: the directory listing.
#pragma once

namespace fenro {

void ResetDialogsState();

}  // namespace fenro
