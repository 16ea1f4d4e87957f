/*
 * Finds a font format from an option's name or a file's ending, and a name from a format, all
 * through the one table kNames. Paths are put in lower case before the lookup, while names given
 * directly must match the table exactly.
 */
#include "host/convert/font_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace host {
namespace {

// Order matters where a format has two names: FontFormatName gives the first, so Fnt is reported
// as "fnt" even for a .fon file.
constexpr std::array<std::pair<const char*, FontFormat>, 12> kNames = {{
    {"kdf", FontFormat::Kdf},
    {"psf", FontFormat::Psf},
    {"psfu", FontFormat::Psfu},
    {"psf.gz", FontFormat::PsfGz},
    {"bdf", FontFormat::Bdf},
    {"hex", FontFormat::Hex},
    {"png", FontFormat::Png},
    {"pcf", FontFormat::Pcf},
    {"fnt", FontFormat::Fnt},
    {"fon", FontFormat::Fnt},
    {"otb", FontFormat::Otb},
    {"ttf", FontFormat::Ttf},
}};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<FontFormat> FontFormatByName(const std::string& name) {
  for (const auto& [known, format] : kNames) {
    if (name == known) return format;
  }
  return std::nullopt;
}

std::optional<FontFormat> FontFormatOfPath(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string name = Lower(path.substr(path.find_last_of('/') + 1));
  if (name.ends_with(".psfu.gz")) return FontFormat::PsfGz;
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return std::nullopt;
  if (name.substr(dot) == ".gz") {
    // The ending before .gz decides: in "ter.psf.gz" dot is 7 and inner 3, which gives ".psf".
    const std::size_t inner = name.find_last_of('.', dot - 1);
    if (inner != std::string::npos && name.substr(inner, dot - inner) == ".psf") {
      return FontFormat::PsfGz;
    }
    if (inner != std::string::npos && name.substr(inner, dot - inner) == ".pcf") {
      return FontFormat::Pcf;
    }
    return std::nullopt;
  }
  return FontFormatByName(name.substr(dot + 1));
}

const char* FontFormatName(FontFormat format) {
  for (const auto& [known, each] : kNames) {
    if (each == format) return known;
  }
  return "?";
}

// Load asks this to choose FreeType over the program's own readers.
bool ReadByFreeType(FontFormat format) {
  return format == FontFormat::Pcf || format == FontFormat::Fnt || format == FontFormat::Otb ||
         format == FontFormat::Ttf;
}

}  // namespace host
