// The PNG specimen sheet of a font whose glyphs are pseudo-random dots (the most a sheet has to
// compress): drawing it, encoding it as --convert does, and the floor an encoder that compresses
// the sheet once with libpng's own choices cannot go below (one pass of libpng's simplified
// writer into memory that is large enough from the start). Asking libpng for the size first and
// then writing costs two such passes.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <memory>
#include <random>

#include "font/specimen.h"
#include "host/convert/png_file.h"

namespace {

fenro::Font PseudoRandomFont() {
  fenro::Font font{};
  std::mt19937 random(1);
  for (fenro::Glyph& glyph : font) {
    for (uint8_t& byte : glyph) byte = static_cast<uint8_t>(random());
  }
  return font;
}

void BM_SpecimenDraw(benchmark::State& state) {
  const fenro::Font font = PseudoRandomFont();
  for (auto _ : state)
    benchmark::DoNotOptimize(fenro::DrawSpecimen(font, fenro::kSpecimenDefaultScale));
}
BENCHMARK(BM_SpecimenDraw)->Unit(benchmark::kMillisecond);

void BM_SpecimenPngEncode(benchmark::State& state) {
  const fenro::GreyImage image =
      fenro::DrawSpecimen(PseudoRandomFont(), fenro::kSpecimenDefaultScale);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = host::EncodeGreyPng(image).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SpecimenPngEncode)->Unit(benchmark::kMillisecond);

void BM_SpecimenPngOnePassFloor(benchmark::State& state) {
  const fenro::GreyImage image =
      fenro::DrawSpecimen(PseudoRandomFont(), fenro::kSpecimenDefaultScale);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_GRAY;
  const png_alloc_size_t room = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::unique_ptr<uint8_t[]> out(new uint8_t[room]);
  png_alloc_size_t size = 0;
  for (auto _ : state) {
    size = room;
    if (!png_image_write_to_memory(&png, out.get(), &size, 0, image.pixels.data(), 0, nullptr)) {
      state.SkipWithError("libpng failed");
      break;
    }
  }
  state.counters["png_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SpecimenPngOnePassFloor)->Unit(benchmark::kMillisecond);

}  // namespace
