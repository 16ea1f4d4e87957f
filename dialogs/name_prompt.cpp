#include "dialogs/name_prompt.h"

#include "dialogs/file_picker.h"
#include "dialogs/name_list.h"
#include "screen/banner.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/screen_writer.h"
#include "screen/text.h"
#include "settings/settings.h"

namespace fenro {

std::string SubPath;

namespace {

constexpr int kPromptRow = 2;
constexpr int kFieldColumn = 24;  // two blanks after the question
const std::string kNoneFound = "<None Found>    ";
// The field then starts on the last blank of kNoneFound, the rest of it still visible.
constexpr int kFieldAfterNoneFound = kFieldColumn + 15;
// The picker's result for a key it does not use.
constexpr int16_t kOtherKey = -1;

enum class Step {
  Type,         // a fresh key is read for the field
  TypeWithKey,  // the key the picker ended on is the field's first key
  List,
  Finish,
};

}  // namespace

void NamePrompt(std::string& name, const std::string& pattern, bool saveMode) {
  DrawBanner();
  WriteAt("Enter Name of font ? ", 1, kPromptRow);
  NameCount = 0;
  std::string text = Cut(name);
  SubPath.clear();
  int col = kFieldColumn;

  Step step = Step::List;
  if (saveMode) {
    // The default as the field will show it: a long name is cut at the field's end, never
    // written over the box's edge and onto the next row.
    WriteAt(FieldView(text, 0, FieldWidth(kFieldColumn)), kFieldColumn, kPromptRow);
    step = Step::Type;
  }

  while (step != Step::Finish) {
    switch (step) {
      case Step::Type:
        LastKey = KeyNone;
        [[fallthrough]];
      case Step::TypeWithKey:
        ConsoleGoto(col + 1, kPromptRow + 1);
        PromptEdit("", text);
        StripBlanksUpper(text);
        if (LastKey == KeyEnter) {
          step = Step::Finish;
        } else if (LastKey == KeyEsc && !saveMode) {
          text = Cut(name);
          step = Step::Finish;
        } else {
          step = Step::List;  // Esc on the empty field in save mode
        }
        break;

      case Step::List: {
        NameCount = 0;
        const std::string base = FontDir + SubPath + "*";
        const std::string filePattern = base + "." + pattern;
        // A pattern cut to fit a working string would list some other directory; a walk that
        // deep finds nothing instead.
        const bool fits = filePattern.size() <= kMaxText;
        DirectoryMode = true;
        if (fits && pattern != "*") ScanDirectory(base, NameCount);
        saveMode = false;
        DirectoryMode = false;
        if (fits) ScanDirectory(filePattern, NameCount);
        if (NameCount == 0) {
          WriteAt(kNoneFound, col, kPromptRow);
          col = kFieldAfterNoneFound;
          step = Step::Type;
          break;
        }
        const int16_t k = PickName(NameList, NameCount, Cut(" " + filePattern));
        text = k > 0 ? NameEntry(k) : "";
        ClearWorkArea();
        if (k == kOtherKey) {
          step = Step::TypeWithKey;
        } else if (text.find('\\') == std::string::npos) {
          // A file, or empty after Esc. A file's name leads from FontDir to it; it is handed
          // back whole, never cut into the name of another file.
          if (k > 0) text = SubPath + text;
          step = Step::Finish;
        } else {
          // A directory entry: list it. "..\" reaches the parent because the drive resolves
          // ".." in a path; at a root there is no "..", so the walk cannot leave it.
          SubPath += text;
        }
        break;
      }

      case Step::Finish:
        break;
    }
  }
  name = text;
}

}  // namespace fenro
