// The font-name prompt: "Enter Name of font ? " in the banner box, answered by typing the name in
// the line editor or by picking it from a listing of the font directory, whose subdirectories
// (marked by a trailing backslash) can be walked into.
#pragma once

#include <string>

namespace fenro {

// The subdirectories walked into during the current prompt, relative to FontDir, each ending in
// a backslash ("FONTS\OLD\", "..\"). Empty at the start of every prompt. It is never cut: a
// directory whose listing pattern would not fit 240 characters lists as empty.
extern std::string SubPath;

// Asks for a name, offering name as the default, and writes the answer into name; LastKey tells
// how it ended:
// - Enter in the entry field: the typed text, blanks removed, upper case; LastKey = KeyEnter.
// - a file picked: SubPath followed by the entry; LastKey = KeyEnter.
// - Esc in the listing: empty; LastKey = KeyEsc.
// - Esc on the empty field outside save mode: name unchanged; LastKey = KeyEsc.
// The listing shows the subdirectories and the files "*." + pattern of FontDir + SubPath
// (pattern "*" skips the directory pass). In save mode typing comes first, with name shown in
// the field, and Esc on the empty field opens the listing; save mode ends with the first
// listing. A typed answer holds at most 240 characters; a picked one is SubPath and the entry
// whole, which the caller must check before it opens anything.
void NamePrompt(std::string& name, const std::string& pattern, bool saveMode);

}  // namespace fenro
