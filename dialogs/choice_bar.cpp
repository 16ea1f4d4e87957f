#include "dialogs/choice_bar.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "screen/text.h"

namespace fenro {

namespace {

constexpr int kMaxChoices = 3;
constexpr std::size_t kMaxWord = 20;
// A longer question would push the box past the screen's edges (width 71 spans columns 1..79).
constexpr std::size_t kMaxTitle = 67;
constexpr uint16_t kHotLetterAttr = 0x0F;
constexpr int kTopRow = 10;
constexpr int kBottomRow = 14;

struct Choice {
  std::string word;
  int start = 0;  // 1-based position of the word in the choices string
};

// The layout of the bar on the screen, for DrawChoice.
struct Bar {
  std::array<Choice, kMaxChoices> choices;
  int count = 0;
  int left = 0;
};
Bar TheBar;

int ChoiceColumn(int k) {
  return TheBar.left + 5 * k + TheBar.choices[k - 1].start;
}

}  // namespace

void DrawChoice(int k) {
  if (k < 1 || k > TheBar.count) return;
  const std::string& word = TheBar.choices[k - 1].word;
  int x = ChoiceColumn(k);
  int length = static_cast<int>(word.size());
  DrawBox(x - 2, 11, x + length + 1, 13);
  WriteAt(word, x, 12);
  SetScreenAttr(kHotLetterAttr);
  WriteAt(word.substr(0, 1), x, 12);
  ConsoleGoto(x, 13);
}

int ChoiceBar(const std::string& title, const std::string& choices) {
  std::string question = Cut(title, kMaxTitle);
  std::string answers = Cut(choices);

  // A word is the run of characters before each blank; what follows the last blank is none.
  TheBar = Bar{};
  std::string hotLetters;
  std::size_t wordStart = 0;
  for (std::size_t i = 0; i < answers.size() && TheBar.count < kMaxChoices; ++i) {
    if (answers[i] != ' ') continue;
    Choice& choice = TheBar.choices[static_cast<std::size_t>(TheBar.count++)];
    choice.word = answers.substr(wordStart, std::min(i - wordStart, kMaxWord));
    choice.start = static_cast<int>(wordStart) + 1;
    hotLetters += choice.word.substr(0, 1);
    wordStart = i + 1;
  }

  int width = std::max(5 * TheBar.count + static_cast<int>(answers.size()),
                       static_cast<int>(question.size()) + 4);
  TheBar.left = 36 - width / 2;
  int right = 44 + width / 2;

  UseInverseAttr();
  DrawBox(TheBar.left, kTopRow, right, kBottomRow);
  WriteAt(" " + question + " ", TheBar.left + 4, kTopRow);
  for (int k = 1; k <= TheBar.count; ++k) {
    UseInverseAttr();
    DrawChoice(k);
  }

  int selected = 1;
  int highlighted = 0;
  uint8_t key = 0;
  do {
    UseInverseAttr();
    if (highlighted != 0) DrawChoice(highlighted);
    UseNormalAttr();
    DrawChoice(selected);
    highlighted = selected;

    GetKey(key);
    if (key == KeyLeft) {
      --selected;
    } else if (key == KeyRight) {
      ++selected;
    } else if (key != KeyEnter && key != KeyEsc) {
      std::size_t hot = hotLetters.find(UpperChar(static_cast<char>(key)));
      if (hot != std::string::npos) {
        selected = static_cast<int>(hot) + 1;
        key = KeyEnter;
      }
    }
    if (selected > TheBar.count) selected = 1;
    if (selected < 1) selected = TheBar.count;
  } while (key != KeyEsc && key != KeyEnter);

  // With no answers to choose from, Enter chooses nothing either.
  if (key == KeyEsc || TheBar.count == 0) return 0;
  return selected;
}

}  // namespace fenro
