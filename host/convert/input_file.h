// Reading the font to convert: only a regular file, as the editor's Get opens only those, so a
// FIFO or a device can neither block the conversion nor be read without end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// False with error set ("cannot read PATH: ...") when path is no readable regular file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace host
