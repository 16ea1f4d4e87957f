#include "fontfile/font_file.h"

#include <cstdint>

#include "dialogs/message_box.h"
#include "dialogs/name_prompt.h"
#include "font/the_font.h"
#include "fontfile/font_name.h"
#include "screen/banner.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "screen/text.h"
#include "settings/settings.h"

namespace fenro {

std::string FontName;
std::string FontPath;
FileVar FontFile;
Font KeptFont{};

namespace {

const std::string kFontPattern = "KD?";
constexpr int kNameRow = 2;

uint8_t* FontBytes() {
  return reinterpret_cast<uint8_t*>(TheFont.data());
}

std::string ReadFailureText(const std::string& path) {
  return "** Unable to read> " + path + " **";
}

std::string WriteFailureText(const std::string& path) {
  return "Unable to write to file : " + path;
}

std::string LinksSplitText(const std::string& path) {
  return "Saved, but some hard links keep the old font: " + path;
}

// Asks for the name with the font directory pointed at StartDir, completes it and builds
// FontPath. False when the path would not fit a working string: FontPath then holds as much of
// it as fits, and nothing may be opened.
bool ChooseFontName(bool saveMode) {
  const std::string keptFontDir = FontDir;
  FontDir = StartDir;
  if (FontDir.empty() || FontDir.back() != '\\') FontDir += '\\';
  NamePrompt(FontName, kFontPattern, saveMode);
  FontDir = keptFontDir;

  const std::string completed = CompleteFontName(FontName);
  const std::string path = JoinFontPath(StartDir, completed);
  // A name too long for a path can never be opened, so keeping only its first 240 characters
  // for the next prompt cannot lead to another file.
  FontName = Cut(completed);
  FontPath = Cut(path);
  return path.size() <= kMaxText;
}

// The Get command's work: every way out leaves TheFont as the file gave it, or blank.
void ReadChosenFont() {
  UseNormalAttr();
  const bool fits = ChooseFontName(false);
  // The old font is never kept: from here on the font is the file's bytes, or blank.
  for (Glyph& glyph : TheFont) glyph.fill(0);
  if (LastKey == KeyEsc) return;
  if (!fits) {
    MessageBox(ReadFailureText(FontPath));
    return;
  }
  ReadFont(FontPath);
}

}  // namespace

bool FontChangedSinceKept() {
  return TheFont != KeptFont;
}

void CheckIo() {
  IoFailed = IoResult() != 0;
}

void GetFont() {
  ReadChosenFont();
  KeptFont = TheFont;
}

void ReadFont(const std::string& path) {
  IoFailed = false;
  FileAssign(FontFile, path);
  FileOpenRead(FontFile, kFontFileBytes);
  CheckIo();
  if (IoFailed) {
    MessageBox(ReadFailureText(path));
    return;
  }
  DrawBanner();
  WriteAt("** Reading " + path + " Char Font **", 1, kNameRow);
  // A short file fills the font from the start and leaves the rest blank; a longer one gives its
  // first 12288 bytes. Neither is reported. A read that fails is, as a failed open is, so that a
  // later Save cannot write a partly read or blank font over the file unknowingly.
  FileReadRecord(FontFile, FontBytes());
  const int readResult = IoResult();
  IoFailed = readResult != 0;
  FileClose(FontFile);
  CheckIo();
  if (readResult != 0 && readResult != kIoShortRead) {
    for (Glyph& glyph : TheFont) glyph.fill(0);
    MessageBox(ReadFailureText(path));
  }
}

bool SaveFont() {
  UseNormalAttr();
  DrawBanner();
  WriteAt("SAVE: Name of Font ? ", 1, kNameRow);
  const bool fits = ChooseFontName(true);
  if (LastKey == KeyEsc) return true;
  if (!fits) {
    MessageBox(WriteFailureText(FontPath));
    return false;
  }
  IoFailed = false;
  FileAssign(FontFile, FontPath);
  FileCreate(FontFile, kFontFileBytes);
  CheckIo();
  if (IoFailed) {
    MessageBox(WriteFailureText(FontPath));
    return false;
  }
  // The drive writes into a temporary file and puts it in place only when the close succeeds.
  // The close comes even after a failed write, so that the drive discards that file; either
  // failure is reported, once.
  FileWriteRecord(FontFile, FontBytes());
  CheckIo();
  const bool writeFailed = IoFailed;
  FileClose(FontFile);
  const int closed = IoResult();
  IoFailed = closed != 0;
  if (!writeFailed && !IoFailed) {
    KeptFont = TheFont;
    return true;
  }
  // Saved under its name, but not under every other name of the file it replaced: the font is
  // saved, and the user hears that the names no longer share it.
  if (!writeFailed && closed == kIoLinksSplit) {
    IoFailed = false;
    KeptFont = TheFont;
    MessageBox(LinksSplitText(FontPath));
    return true;
  }
  MessageBox(WriteFailureText(FontPath));
  return false;
}

void ResetFontFileState() {
  FontName.clear();
  FontPath.clear();
  FontFile = FileVar{};
  KeptFont = Font{};
}

}  // namespace fenro
