#include "host/font_argument.h"

#include <filesystem>
#include <system_error>

#include "font/quote_input.h"
#include "pc/dos_drive.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEnterKey = 13;

std::string Quoted(const std::string& text) {
  return fenro::QuoteInput(text);
}

}  // namespace

bool PlaceFontArgument(const std::string& font, const std::optional<std::string>& root,
                       FontArgument& placed, std::string& error) {
  std::error_code ec;
  const fs::path path(font);
  if (!path.has_filename() || fs::is_directory(path, ec)) {
    error = Quoted(font) + " is a folder; --root " + Quoted(font) + " makes it drive C:";
    return false;
  }
  if (!root) {
    // A symbolic link is followed to the font it names, whose folder becomes drive C:, since a
    // link that leads out of its folder could not be opened there.
    fs::path font = fs::is_symlink(path, ec) ? fs::canonical(path, ec) : path;
    if (ec) font = path;
    placed.root = font.has_parent_path() ? font.parent_path().string() : ".";
    placed.inRoot = font.filename().string();
    return true;
  }
  // The folders are compared as the file system resolves them; the font's own name is kept, so
  // a symbolic link is opened as the drive opens one.
  const fs::path rootDir = fs::weakly_canonical(fs::absolute(*root, ec), ec);
  const fs::path fontDir = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
  const fs::path relative = fontDir.lexically_relative(rootDir);
  if (ec || relative.empty() || *relative.begin() == "..") {
    error = Quoted(font) + " is not in the folder of drive C: (--root " + Quoted(*root) + ")";
    return false;
  }
  placed.root = *root;
  placed.inRoot = (relative / path.filename()).lexically_normal().generic_string();
  if (placed.inRoot.starts_with("./")) placed.inRoot.erase(0, 2);
  return true;
}

bool FontNameKeys(pc::HostDosDrive& drive, const FontArgument& placed, const std::string& font,
                  std::vector<uint8_t>& keys, std::string& error) {
  std::string typed;
  const int found = drive.DosPathOf(placed.inRoot, typed);
  if (found == pc::kDosPathNotFound) {
    error = "the folder of " + Quoted(font) + " cannot be reached on drive C:";
    return false;
  }
  if (found == pc::kDosOk) {
    if (typed.find('.', typed.rfind('\\') + 1) == std::string::npos) typed += '.';
  } else {
    typed += fs::path(placed.inRoot).filename().string();
  }
  // The prompt takes printable characters as typed; the program removes blanks itself.
  for (char ch : typed) {
    if (ch < 0x20 || ch > 0x7E) {
      error = Quoted(font) + ": only a name of ASCII text can be typed for a new font";
      return false;
    }
  }
  keys.assign(typed.begin(), typed.end());
  keys.push_back(kEnterKey);
  return true;
}

}  // namespace host
