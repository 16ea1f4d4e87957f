/*
 * Reads keys through the console. GetKey needs two reads for an extended key, zero then scan code,
 * while GetRawKey leaves the second pending.
 */
#include "screen/keys.h"

#include "screen/console.h"

namespace fenro {

uint8_t LastKey = 0;

uint8_t TranslateScanCode(uint8_t scan) {
  for (std::size_t i = 0; i < ScanCodes.size(); ++i) {
    if (ScanCodes[i] == scan) return KeyCodes[i];
  }
  return KeyNone;
}

void GetKey(uint8_t& key) {
  key = ConsoleReadKey();
  if (key == 0) key = TranslateScanCode(ConsoleReadKey());
}

void GetRawKey(uint8_t& key) {
  key = ConsoleReadKey();
}

}  // namespace fenro
