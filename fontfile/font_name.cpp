#include "fontfile/font_name.h"

namespace fenro {

namespace {
constexpr std::size_t kBaseNameLength = 8;  // the name part of a DOS 8.3 name
}

std::string CompleteFontName(const std::string& name) {
  // Only the file part is completed, so a typed path into a subdirectory keeps its directories
  // whole and its file part is not cut into the name of another file.
  const std::size_t slash = name.rfind('\\');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', start) != std::string::npos) return name;
  return name.substr(0, start) + name.substr(start, kBaseNameLength) + kFontExtension;
}

std::string JoinFontPath(const std::string& startDir, const std::string& name) {
  std::string path = startDir;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path + "\\" + name;
}

}  // namespace fenro
