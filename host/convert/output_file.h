// Writing a converted font the way Save writes a font file, so a failed conversion never leaves a
// half-written or emptied file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Writes bytes into a new file beside the target (at the end of a chain of symbolic links),
// flushes it, gives it the owner, group and mode of the file it replaces and puts it in the
// target's place in one step, then flushes the folder. On failure the target is as it was, no
// temporary file remains, and error says what went wrong. A target with several names (hard
// links) has the new file under each in its folder and below that still holds the old file;
// where some keep the old file (elsewhere, or not writable), notice says the link was split. A
// symbolic link to nothing is refused, as cp refuses it.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error, std::string& notice);

}  // namespace host
