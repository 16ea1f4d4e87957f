// The program's top level: start-up, the title screen and the main sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fenro {

// Runs the whole program: start-up, title screen, editor, and the exit with code 0.
[[noreturn]] void MainSequence();
void StartUp();
void TitleScreen();

// The font directory named by "MORVA=" in the environment block, or StartDir; ends in "\".
std::string FontDirFromEnvironment(const std::vector<uint8_t>& block, const std::string& startDir);

}  // namespace fenro
