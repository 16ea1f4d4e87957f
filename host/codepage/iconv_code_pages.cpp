#include "host/codepage/code_page_source.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace host {
namespace {

using fenro::CodePage;

// The DOS code pages iconv knows. A page whose table is one of theirs is shown as DOS shows it,
// with the pictures at the control codes, whatever name it was given by.
constexpr const char* kDosPages[] = {"IBM437", "CP737",  "CP770",  "CP771",  "CP772",  "CP773",
                                     "CP774",  "CP775",  "IBM848", "IBM850", "IBM851", "IBM852",
                                     "IBM855", "IBM856", "IBM857", "IBM858", "IBM860", "IBM861",
                                     "IBM862", "IBM863", "IBM864", "IBM865", "IBM866", "IBM866NAV",
                                     "IBM868", "IBM869", "CP1125", "MIK"};

bool IsControl(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

enum class Outcome { Table, Unknown, Multibyte };

// Each byte converted on its own into UTF-32: the character iconv gives it, or kNoCharacter
// where it gives none or more than one. A byte that iconv takes as the start of a longer
// sequence means the set is not one byte a character.
Outcome IconvTable(const std::string& name, std::array<char32_t, 256>& table) {
  const Converter cd(iconv_open("UTF-32BE", name.c_str()));
  if (cd.get() == reinterpret_cast<iconv_t>(-1)) return Outcome::Unknown;
  for (int code = 0; code < 256; ++code) {
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char in = static_cast<char>(code);
    std::array<unsigned char, 32> out{};
    char* from = &in;
    std::size_t fromLeft = 1;
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(cd.get(), &from, &fromLeft, &to, &toLeft);
    if (done == static_cast<std::size_t>(-1) && errno == EINVAL) return Outcome::Multibyte;
    const bool converted = done != static_cast<std::size_t>(-1);
    // A converter that waits for a combining mark gives the character only when flushed.
    if (converted) iconv(cd.get(), nullptr, nullptr, &to, &toLeft);
    const std::size_t produced = out.size() - toLeft;
    char32_t ch = CodePage::kNoCharacter;
    if (converted && produced == 4) {
      ch = static_cast<char32_t>(out[0] << 24 | out[1] << 16 | out[2] << 8 | out[3]);
    }
    table[static_cast<std::size_t>(code)] = ch;
  }
  return Outcome::Table;
}

bool IsDosTable(const std::array<char32_t, 256>& table) {
  // The DOS pages' tables, made once: a look-up by name would else make them all each time.
  static const std::vector<std::array<char32_t, 256>> dosTables = [] {
    std::vector<std::array<char32_t, 256>> tables;
    for (const char* dos : kDosPages) {
      std::array<char32_t, 256> theirs{};
      if (IconvTable(dos, theirs) == Outcome::Table) tables.push_back(theirs);
    }
    return tables;
  }();
  return std::find(dosTables.begin(), dosTables.end(), table) != dosTables.end();
}

}  // namespace

CodePageLookup LookUpCodePage(const std::string& name, CodePage& page) {
  const Outcome outcome = IconvTable(name, page.characters);
  if (outcome == Outcome::Unknown) return CodePageLookup::Unknown;
  if (outcome == Outcome::Multibyte) return CodePageLookup::Multibyte;
  page.oem = IsDosTable(page.characters);
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    char32_t& ch = page.characters[byte];
    if (page.oem && fenro::IsControlPictureCode(byte)) {
      ch = fenro::ControlPicture(byte);
    } else if (!page.oem && ch != CodePage::kNoCharacter && IsControl(ch)) {
      ch = CodePage::kNoCharacter;  // a control code is no character a glyph can show
    }
  }
  return CodePageLookup::Found;
}

}  // namespace host
