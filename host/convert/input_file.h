// Reading the font to convert: only a regular file, as the editor's Get opens only those, so a
// FIFO or a device can neither block the conversion nor be read without end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The file's first bytes, at most largest of them (a longer file gives exactly that many), and
// the whole file's size as it was opened. False with error set ("cannot read PATH: ...") when
// path is no readable regular file.
bool ReadFileStart(const std::string& path, std::size_t largest, std::vector<uint8_t>& bytes,
                   uint64_t& fileSize, std::string& error);

}  // namespace host
