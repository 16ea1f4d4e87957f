/*
 * Defines the shared settings, a command-line search and the return of every setting to its
 * initial value.
 */
#include "settings/settings.h"

namespace fenro {

std::string CommandLine;
std::string StartDir;
bool MonoAdapter = false;
bool HerculesCard = false;
int GraphicsKind = 1;
std::string FontDir;
bool IoFailed = false;
std::array<uint8_t, kNameListEntries * kNameEntryBytes> NameList{};

std::size_t OptionPos(const std::string& option) {
  std::size_t at = CommandLine.find(option);
  // The shift keeps a match at index 0, returned as 1, apart from no match.
  return at == std::string::npos ? 0 : at + 1;
}

void ResetSettings() {
  CommandLine.clear();
  StartDir.clear();
  MonoAdapter = false;
  HerculesCard = false;
  GraphicsKind = 1;
  FontDir.clear();
  IoFailed = false;
  NameList.fill(0);
}

}  // namespace fenro
