// `fenro FONT`: where the font named on the command line lies on drive C:, and the keys that
// give the program its name at the first prompt, so that the program's own Get opens it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/host_dos_drive.h"

namespace host {

struct FontArgument {
  std::string root;    // the folder that is drive C:
  std::string inRoot;  // the font's host path from there, "/"-separated
};

// Without --root, drive C: is the font's own folder (so any font can be opened, and Save lists
// the folder beside it), a symbolic link's target's; with --root, the font must lie in that
// folder. False, with error set,
// for a folder or a font outside the root.
bool PlaceFontArgument(const std::string& font, const std::optional<std::string>& root,
                       FontArgument& placed, std::string& error);

// The font's DOS path from the root, as the drive lists it, typed, then Enter. A font not there
// yet (a new one) is typed by its own name, which the program completes as any typed name; an
// existing file whose DOS name has no dot is typed with a trailing dot, so that the program
// opens that file and does not add ".KDF". False, with error set, when a folder on the way
// cannot be reached or the name holds characters no key types.
bool FontNameKeys(pc::HostDosDrive& drive, const FontArgument& placed, const std::string& font,
                  std::vector<uint8_t>& keys, std::string& error);

}  // namespace host
