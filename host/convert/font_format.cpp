/*
 * Keeps one table of font formats and answers every question about them from it: lookup by option
 * name or file ending, the reader to use, the list of names for messages and the JSON for the
 * page. A change to a row therefore reaches all of these at once. Row order shows in the message
 * and the JSON, and the first name in a row is the one reported for its format.
 */
#include "host/convert/font_format.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The names and endings are plain ASCII without quotes or backslashes: no escaping is needed.
std::string JsonList(const std::vector<const char*>& items) {
  std::string json = "[";
  for (const char* item : items) {
    if (json.size() > 1) json += ",";
    json += std::string("\"") + item + "\"";
  }
  return json + "]";
}

}  // namespace

const std::vector<FontFormatRow>& FontFormatRows() {
  using F = FontFormat;
  using R = FontReader;
  // Built on the first call and kept for the whole run, so references to rows and their names stay
  // valid. No ending here is the tail of another, so at most one row matches a path.
  static const std::vector<FontFormatRow> rows = {
      {F::Kdf, {"kdf"}, {".kdf"}, R::Own, true, nullptr},
      {F::Psf, {"psf"}, {".psf"}, R::Own, true, "PSF"},
      {F::Psfu, {"psfu"}, {".psfu"}, R::Own, true, nullptr},
      {F::PsfGz, {"psf.gz"}, {".psf.gz", ".psfu.gz"}, R::Own, true, nullptr},
      {F::Bdf, {"bdf"}, {".bdf"}, R::Own, true, "BDF"},
      {F::Hex, {"hex"}, {".hex"}, R::Own, true, ".hex"},
      {F::Png, {"png"}, {".png"}, R::None, true, "PNG"},
      {F::Pcf, {"pcf"}, {".pcf", ".pcf.gz"}, R::FreeType, false, nullptr},
      {F::Fnt, {"fnt", "fon"}, {".fnt", ".fon"}, R::FreeType, false, nullptr},
      {F::Otb, {"otb"}, {".otb"}, R::FreeType, true, "OTB"},
      {F::Ttf, {"ttf"}, {".ttf"}, R::FreeType, true, "TTF"},
  };
  return rows;
}

const FontFormatRow& RowOf(FontFormat format) {
  const auto& rows = FontFormatRows();
  // The result is dereferenced unchecked: each FontFormat value must have its row.
  return *std::find_if(rows.begin(), rows.end(),
                       [&](const FontFormatRow& row) { return row.format == format; });
}

std::optional<FontFormat> FontFormatByName(const std::string& name) {
  for (const FontFormatRow& row : FontFormatRows()) {
    for (const char* known : row.names) {
      // Exact match, case included: "PSF" is no name, though a path ending in .PSF is recognised.
      if (name == known) return row.format;
    }
  }
  return std::nullopt;
}

std::optional<FontFormat> FontFormatOfPath(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is kept. "/a/B.PSFU.GZ" becomes
  // "b.psfu.gz", which gives PsfGz.
  const std::string name = Lower(path.substr(path.find_last_of('/') + 1));
  for (const FontFormatRow& row : FontFormatRows()) {
    for (const char* ending : row.endings) {
      if (name.ends_with(ending)) return row.format;
    }
  }
  return std::nullopt;
}

const char* FontFormatName(FontFormat format) {
  return RowOf(format).names.front();
}

std::string FontFormatNamesText() {
  std::vector<const char*> names;
  for (const FontFormatRow& row : FontFormatRows()) {
    names.insert(names.end(), row.names.begin(), row.names.end());
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name gets " or " and the others after the first a comma, so the text ends "otb or
    // ttf".
    text += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

bool ReadByFreeType(FontFormat format) {
  return RowOf(format).reader == FontReader::FreeType;
}

std::string FontFormatRowsJson() {
  std::string json = "[";
  for (const FontFormatRow& row : FontFormatRows()) {
    if (json.size() > 1) json += ",";
    json += std::string("{\"name\":\"") + row.names.front() +
            "\",\"names\":" + JsonList(row.names) + ",\"endings\":" + JsonList(row.endings) +
            ",\"reads\":" + (row.reader != FontReader::None ? "true" : "false") +
            ",\"writes\":" + (row.written ? "true" : "false") + ",\"button\":" +
            (row.downloadButton ? std::string("\"") + row.downloadButton + "\"" : "null") + "}";
  }
  return json + "]";
}

}  // namespace host
