// Bytes and time of the terminal graphics encoders for a real preview picture: the whole picture
// (the switch to graphics) and one typed key afterwards (one more glyph, only the change sent).
// The BM_FrontEnd* benchmarks send the same pictures through the real terminal front-end
// (xterm-256color, --graphics forced to sixel, kitty or text, output to a pipe that a thread
// drains) and count the bytes that reach the terminal.
// With FENRO_PICTURE_DIR set, BM_WritePreviewFiles writes the picture as preview.pbm and our
// sixel form as preview.six for bench/compare_img2sixel.sh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "font/the_font.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/key_script.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/picture.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_front_end.h"
#include "host/terminal/text_picture.h"
#include "pc/machine.h"
#include "preview/view_command.h"
#include "screen/console.h"
#include "terminal_file.h"

namespace {

// A glyph with the look of a letter: a few strokes two dots wide, chosen by the code, covering
// about a quarter of the box like a real 24 x 16 font.
fenro::Glyph LetterLikeGlyph(int code) {
  bool dots[16][24] = {};
  auto stroke = [&](int r0, int c0, int r1, int c1) {
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) dots[r][c] = true;
    }
  };
  if (code & 1) stroke(2, 3, 13, 4);     // left stem
  if (code & 2) stroke(2, 16, 13, 17);   // right stem
  if (code & 4) stroke(2, 3, 3, 17);     // top bar
  if (code & 8) stroke(7, 3, 8, 17);     // middle bar
  if (code & 16) stroke(12, 3, 13, 17);  // bottom bar
  if (code & 32) stroke(2, 9, 13, 10);   // centre stem
  if (code & 64) {
    for (int r = 2; r <= 13; ++r) stroke(r, 3 + r, r, 4 + r);  // diagonal
  }
  fenro::Glyph glyph{};
  for (int r = 1; r <= 16; ++r) {
    for (int c = 1; c <= 24; ++c) {
      if (!dots[r - 1][c - 1]) continue;
      int band = r % 2 == 1 ? 0 : 1;
      glyph[static_cast<std::size_t>(c - 1 + 24 * band)] |=
          static_cast<uint8_t>(0x80 >> ((r - 1) / 2));
    }
  }
  return glyph;
}

// The preview after typing `typed` keys of a sentence, on the given adapter.
host::Picture PreviewPicture(pc::Adapter adapter, int typed) {
  static std::map<std::pair<int, int>, host::Picture> cache;
  auto key = std::make_pair(static_cast<int>(adapter), typed);
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  const std::string sentence = "The quick brown fox jumps over the lazy dog. 0123456789 ";
  std::string script = "14<Enter>";
  for (int i = 0; i < typed; ++i) script += sentence[static_cast<std::size_t>(i) % sentence.size()];
  host::KeyScript keys;
  std::string error;
  host::ParseKeyScript(script, keys, error);
  pc::Machine::Options options;
  options.adapter = adapter;
  pc::Machine machine(options);
  host::HeadlessFrontEnd front(std::move(keys), nullptr);
  machine.SetFrontEnd(&front);
  fenro::UseMachine(&machine);
  fenro::ResetProgramState();
  for (int code = 0; code < 256; ++code) fenro::TheFont[code] = LetterLikeGlyph(code);
  try {
    fenro::ViewCommand();
  } catch (const pc::ProgramExit&) {
    // the script ran out while the preview waits for the next key
  }
  host::Picture picture = host::TakePicture(machine);
  fenro::UseMachine(nullptr);
  return cache[key] = picture;
}

constexpr int kTypedBefore = 98;  // keys on the screen before the measured one, a "g"

// A common terminal font: 10 x 20 pixel cells, so the picture is 800 x 500 pixels.
const host::SixelGeometry kSixelGeometry{0, 0, 80, 25, 10, 20};

pc::Adapter AdapterOf(const benchmark::State& state) {
  return state.range(0) == 0 ? pc::Adapter::Colour : pc::Adapter::Hercules;
}

void BM_SixelWholePicture(benchmark::State& state) {
  host::Picture picture = PreviewPicture(AdapterOf(state), kTypedBefore);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = host::EncodeSixel(picture, host::Picture(), kSixelGeometry);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelWholePicture)->Arg(0)->Arg(1)->ArgName("hercules");

// Cells of common terminal fonts: xterm's default (6 x 13), kitty's at 10 points (8 x 17) and
// 10 x 20.
host::SixelGeometry GeometryOf(const benchmark::State& state) {
  host::SixelGeometry geometry = kSixelGeometry;
  if (state.range(1) == 6) geometry.cellHeight = 13;
  if (state.range(1) == 8) geometry.cellHeight = 17;
  geometry.cellWidth = static_cast<int>(state.range(1));
  if (geometry.cellWidth != 10) geometry.rows = 24;  // a 25-line terminal: a band clear of the last
  if (geometry.cellWidth != 10) geometry.pixelHeight = 24 * geometry.cellHeight - 5;
  return geometry;
}

void BM_SixelTypedKey(benchmark::State& state) {
  host::Picture before = PreviewPicture(AdapterOf(state), kTypedBefore);
  host::Picture after = PreviewPicture(AdapterOf(state), kTypedBefore + 1);
  const host::SixelGeometry geometry = GeometryOf(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = host::EncodeSixel(after, before, geometry);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelTypedKey)
    ->ArgsProduct({{0, 1}, {6, 8, 10}})
    ->ArgNames({"hercules", "cell_width"});

void BM_KittyWholePicture(benchmark::State& state) {
  host::Picture picture = PreviewPicture(AdapterOf(state), kTypedBefore);
  std::size_t bytes = 0;
  for (auto _ : state) {
    host::KittyEncoder encoder;
    std::string out = encoder.Show(picture, host::Picture(), host::KittyGeometry{});
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["rgb_bytes"] = static_cast<double>(host::Base64(host::EncodeRgb(picture)).size());
}
BENCHMARK(BM_KittyWholePicture)->Arg(0)->Arg(1)->ArgName("hercules");

void BM_KittyTypedKey(benchmark::State& state) {
  host::Picture before = PreviewPicture(AdapterOf(state), kTypedBefore);
  host::Picture after = PreviewPicture(AdapterOf(state), kTypedBefore + 1);
  host::KittyEncoder encoder;
  encoder.Show(before, host::Picture(), host::KittyGeometry{});
  std::size_t bytes = 0;
  bool forward = true;
  for (auto _ : state) {
    std::string out = forward ? encoder.Show(after, before, host::KittyGeometry{})
                              : encoder.Show(before, after, host::KittyGeometry{});
    if (forward) bytes = out.size();  // the typed glyph added (back again only to repeat it)
    forward = !forward;
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyTypedKey)->Arg(0)->Arg(1)->ArgName("hercules");

void BM_TextPicture(benchmark::State& state) {
  host::Picture picture = PreviewPicture(AdapterOf(state), kTypedBefore);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto lines = host::TextPicture(picture, 80, 25);
    bytes = 0;
    for (const auto& line : lines) bytes += line.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TextPicture)->Arg(0)->Arg(1)->ArgName("hercules");

// The terminal front-end with a forced graphics choice, its output counted in a file.
class GraphicsTerminal {
 public:
  explicit GraphicsTerminal(host::GraphicsChoice choice) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("TERM", "xterm-256color", 1);
    setenv("COLUMNS", "80", 1);
    setenv("LINES", "25", 1);
    unsetenv("NO_COLOR");
    if (pipe(input_) != 0) std::abort();
    in_ = fdopen(input_[0], "r");
    host::TerminalOptions options;
    options.graphics = choice;
    std::string error;
    front_ = host::TerminalFrontEnd::Open(in_, out_.file(), options, error);
    if (!front_) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    machine_ = std::make_unique<pc::Machine>(pc::Machine::Options{});
    front_->Present(*machine_);
    // The first picture decides the protocol (asking the terminal for sixel, which nobody
    // answers here: the probe's timeout); the text screen after it is where the preview starts.
    machine_->SetVideoMode(6);
    machine_->WriteDot(0, 0, 1);
    front_->Present(*machine_);
    machine_->SetVideoMode(3);
    front_->Present(*machine_);
  }
  ~GraphicsTerminal() {
    front_.reset();
    std::fclose(in_);
    close(input_[1]);
  }
  // Makes the display show `picture` (CGA), writing only the dots that differ.
  void Show(const host::Picture& picture) {
    if (machine_->VideoMode() != 6) machine_->SetVideoMode(6);
    machine_->SetBackgroundColour(14);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.Dot(x, y) != machine_->CgaDot(x, y))
          machine_->WriteDot(x, y, picture.Dot(x, y));
      }
    }
  }
  void BackToText() {
    machine_->SetVideoMode(3);
    front_->Present(*machine_);
  }
  uint64_t PresentBytes() {
    const uint64_t before = out_.Bytes();
    front_->Present(*machine_);
    return out_.Bytes() - before;
  }

 private:
  int input_[2] = {-1, -1};
  FILE* in_ = nullptr;
  TerminalFile out_;
  std::unique_ptr<host::TerminalFrontEnd> front_;
  std::unique_ptr<pc::Machine> machine_;
};

host::GraphicsChoice ChoiceOf(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0:
      return host::GraphicsChoice::Sixel;
    case 1:
      return host::GraphicsChoice::Kitty;
    default:
      return host::GraphicsChoice::Text;
  }
}

// The switch from the colour prompt's text screen to the whole preview picture: bytes and time of
// the present that sends it (the picture, and ncurses blanking the text under it).
void BM_FrontEndWholePicture(benchmark::State& state) {
  host::Picture picture = PreviewPicture(pc::Adapter::Colour, kTypedBefore);
  GraphicsTerminal terminal(ChoiceOf(state));
  uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    terminal.BackToText();
    terminal.Show(picture);
    state.ResumeTiming();
    bytes = terminal.PresentBytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FrontEndWholePicture)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("sixel_kitty_text")
    ->Unit(benchmark::kMillisecond);

// One typed key afterwards: one more glyph on the picture.
void BM_FrontEndTypedKey(benchmark::State& state) {
  host::Picture before = PreviewPicture(pc::Adapter::Colour, kTypedBefore);
  host::Picture after = PreviewPicture(pc::Adapter::Colour, kTypedBefore + 1);
  GraphicsTerminal terminal(ChoiceOf(state));
  terminal.Show(before);
  terminal.PresentBytes();
  uint64_t bytes = 0;
  bool forward = true;
  for (auto _ : state) {
    state.PauseTiming();
    terminal.Show(forward ? after : before);
    state.ResumeTiming();
    const uint64_t sent = terminal.PresentBytes();
    if (forward) bytes = sent;  // the typed glyph added (back again only to repeat it)
    forward = !forward;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FrontEndTypedKey)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("sixel_kitty_text")
    ->Unit(benchmark::kMillisecond);

void BM_WritePreviewFiles(benchmark::State& state) {
  const char* dir = std::getenv("FENRO_PICTURE_DIR");
  host::Picture picture = PreviewPicture(pc::Adapter::Colour, kTypedBefore);
  for (auto _ : state) {
    if (!dir) continue;
    std::ofstream pbm(std::string(dir) + "/preview.pbm", std::ios::binary);
    pbm << "P4\n" << picture.width << " " << picture.height << "\n";
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; x += 8) {
        uint8_t byte = 0;
        for (int b = 0; b < 8 && x + b < picture.width; ++b) {
          if (picture.Dot(x + b, y)) byte |= static_cast<uint8_t>(0x80 >> b);
        }
        pbm.put(static_cast<char>(byte));
      }
    }
    std::ofstream six(std::string(dir) + "/preview.six", std::ios::binary);
    six << host::EncodeSixel(picture, host::Picture(), kSixelGeometry);
  }
}
BENCHMARK(BM_WritePreviewFiles)->Iterations(1);

}  // namespace
