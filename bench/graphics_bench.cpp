// Bytes and time of the terminal graphics encoders for a real preview picture: the whole picture
// (the switch to graphics) and one typed key afterwards (one more glyph, only the change sent).
// With FENRO_PICTURE_DIR set, BM_WritePreviewFiles writes the picture as preview.pbm and our
// sixel form as preview.six for bench/compare_img2sixel.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "app/program_state.h"
#include "editor/glyph.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/key_script.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/picture.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/text_picture.h"
#include "pc/machine.h"
#include "preview/view_command.h"
#include "screen/console.h"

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

void BM_SixelTypedKey(benchmark::State& state) {
  host::Picture before = PreviewPicture(AdapterOf(state), kTypedBefore);
  host::Picture after = PreviewPicture(AdapterOf(state), kTypedBefore + 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = host::EncodeSixel(after, before, kSixelGeometry);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelTypedKey)->Arg(0)->Arg(1)->ArgName("hercules");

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
    forward = !forward;
    bytes = out.size();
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
