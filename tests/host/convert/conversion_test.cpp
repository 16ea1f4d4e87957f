// The conversion core as the command line and the page both call it: bytes and options in, bytes,
// notes or an error out, with only the libraries the host gives it. It runs natively and, under
// node, in the page's build, where the code pages are the tables made at build time.
#include "host/convert/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font/cell_size.h"
#include "font/kdf.h"
#include "font/psf.h"
#include "host/codepage/code_page_by_name.h"
#include "host/convert/freetype_font.h"

namespace host {
namespace {

// A font whose glyphs differ, each within the cell given.
fenro::Font PatternFont(fenro::CellSize cell) {
  // Value initialisation clears all the glyphs and the loop starts at 1, so code 0 stays blank.
  fenro::Font font{};
  for (int code = 1; code < fenro::kFontGlyphs; ++code) {
    fenro::Glyph& glyph = font[static_cast<std::size_t>(code)];
    for (std::size_t i = 0; i < glyph.size(); ++i) {
      // The remainder is at most 250, so the value fits a byte, and the 1 or-ed in last keeps it
      // from being zero. For code 9, byte 0: 279 % 251 is 28, stored as 29.
      glyph[i] = static_cast<uint8_t>((code * 31 + static_cast<int>(i) * 7) % 251 | 1);
    }
    // Dots outside the cell must go here: a conversion that sets this size without cropping is
    // refused if a glyph reaches beyond it.
    fenro::CropToCell(glyph, cell);
  }
  return font;
}

// An unknown name fails the test through EXPECT_TRUE but does not stop it; the CP437 fallback then
// saves the caller from reading an empty optional. ASSERT_TRUE would not compile here, as it
// returns no value.
fenro::CodePage Page(const std::string& name) {
  std::string error;
  std::optional<fenro::CodePage> page = CodePageByName(name, error);
  EXPECT_TRUE(page) << error;
  return page.value_or(fenro::Cp437Page());
}

ReadSource Bytes(const std::vector<uint8_t>& bytes) {
  // The lambda holds its own copy of the bytes, because callers pass temporaries such as the
  // result of WriteKdf. The error parameter has no name since this source cannot fail.
  return [bytes](std::size_t largest, std::vector<uint8_t>& start, uint64_t& size, std::string&) {
    // At most `largest` bytes are handed over, but size reports the whole length: asked for 10 of
    // 12288 bytes, it gives 10 and the size 12288.
    start.assign(bytes.begin(), bytes.begin() + static_cast<long>(std::min(largest, bytes.size())));
    size = bytes.size();
    return true;
  };
}

ConvertOptions Options(const std::string& input, const std::string& output,
                       const std::string& codePage = "CP437") {
  ConvertOptions options;
  options.input = input;
  options.output = output;
  // codePageGiven keeps its default, so a test where the page must count as the user's choice has
  // to set it as well.
  options.codePage = Page(codePage);
  return options;
}

ConversionLibraries FreeTypeOnly() {
  ConversionLibraries libraries;
  // The other members keep their defaults, so a test using this can read through FreeType without
  // gaining gzip or PNG support.
  libraries.readWithFreeType = ReadWithFreeType;
  return libraries;
}

TEST(ConversionTableTest, EndingsInAnyCaseAndNamesComeFromTheOneTable) {
  // Only the end of the file name counts: the folder dir.psf is passed over, and a.bdf.txt has no
  // known format. A bare .gz names no font format, while .psfu.gz and .pcf.GZ do.
  const struct {
    const char* path;
    std::optional<FontFormat> format;
  } cases[] = {
      {"a.KDF", FontFormat::Kdf},      {"dir.psf/a.Psfu.gz", FontFormat::PsfGz},
      {"a.psf.gz", FontFormat::PsfGz}, {"a.pcf.GZ", FontFormat::Pcf},
      {"a.fon", FontFormat::Fnt},      {"a.ttf", FontFormat::Ttf},
      {"a.gz", std::nullopt},          {"psf", std::nullopt},
      {".hex", FontFormat::Hex},       {"a.bdf.txt", std::nullopt},
  };
  for (const auto& each : cases) EXPECT_EQ(FontFormatOfPath(each.path), each.format) << each.path;
  EXPECT_EQ(FontFormatNamesText(),
            "kdf, psf, psfu, psf.gz, bdf, hex, png, pcf, fnt, fon, otb or ttf");
  // Searching for one row lets other rows change freely, but key order and spacing within this row
  // are fixed by the test.
  EXPECT_NE(FontFormatRowsJson().find("{\"name\":\"fnt\",\"names\":[\"fnt\",\"fon\"],\"endings\":"
                                      "[\".fnt\",\".fon\"],\"reads\":true,\"writes\":false,"
                                      "\"button\":null}"),
            std::string::npos);
  EXPECT_NE(
      FontFormatRowsJson().find("\"name\":\"hex\",\"names\":[\"hex\"],\"endings\":["
                                "\".hex\"],\"reads\":true,\"writes\":true,\"button\":\".hex\""),
      std::string::npos);
}

TEST(ConversionCodePageTest, PagesByIconvNamesInAnyCaseAndTheRefusals) {
  // The pages flagged oem give pictures to control codes, as 01h in ibm866 is U+263A; in
  // ISO-8859-1 the control code 85h has no character at all.
  const struct {
    const char* name;
    uint8_t code;
    std::optional<char32_t> character;
    bool oem;
  } cases[] = {
      {"koi8-r", 0xC1, U'\u0430', false},        {"CP866", 0x80, U'\u0410', true},
      {"ibm866", 0x01, U'\u263A', true},         {"ISO_8859-1", 0xE9, U'\u00E9', false},
      {"ISO-8859-1", 0x85, std::nullopt, false}, {"cp1251", 0xC0, U'\u0410', false},
      {"ISO-8859-2", 0xA1, U'\u0104', false},    {"CP850", 0x9B, U'\u00F8', true},
  };
  for (const auto& each : cases) {
    const fenro::CodePage page = Page(each.name);
    EXPECT_EQ(page.CharacterOf(each.code), each.character) << each.name;
    EXPECT_EQ(page.oem, each.oem) << each.name;
  }
  std::string error;
  EXPECT_FALSE(CodePageByName("UTF-8", error));
  EXPECT_EQ(error, "option --codepage takes a code page of one byte a character; UTF-8 is not one");
  // iconv takes a //TRANSLIT suffix on a name, so the refusal has to come from the lookup itself,
  // quoting the name whole.
  EXPECT_FALSE(CodePageByName("KOI8-R//TRANSLIT", error));
  EXPECT_NE(error.find("not 'KOI8-R//TRANSLIT'"), std::string::npos);
  EXPECT_FALSE(CodePageByName("no-such-page", error));
  EXPECT_NE(error.find("not 'no-such-page'"), std::string::npos);
}

TEST(ConversionTest, APsfUnderItsCodePageGivesTheFontAndUnderAnotherTellsWhatIsMissing) {
  const fenro::Font font = PatternFont(fenro::CellSize{8, 16});
  const fenro::CodePage cp866 = Page("CP866");
  // The PSF carries a Unicode table made from CP866, so reading places each glyph by its character
  // and not by its position.
  const std::vector<uint8_t> psf = fenro::WritePsf2(font, &cp866, fenro::CellSize{8, 16});
  const Conversion same =
      ConvertFont(Options("cyr.psf", "cyr.kdf", "cp866"), Bytes(psf), ConversionLibraries{});
  ASSERT_EQ(same.status, 0) << same.error;
  EXPECT_EQ(same.bytes, fenro::WriteKdf(font));
  EXPECT_TRUE(same.notes.empty());
  // CP437 has no Cyrillic letters and CP866 lacks the accented Latin ones, so glyphs are dropped
  // and codes are left blank.
  const Conversion other =
      ConvertFont(Options("cyr.psf", "cyr.kdf", "CP437"), Bytes(psf), ConversionLibraries{});
  ASSERT_EQ(other.status, 0) << other.error;
  EXPECT_NE(other.bytes, same.bytes);
  // Each note names the source; one tells of the codes left blank.
  for (const std::string& note : other.notes) EXPECT_EQ(note.rfind("cyr.psf: ", 0), 0U) << note;
  EXPECT_NE(std::find_if(other.notes.begin(), other.notes.end(),
                         [](const std::string& note) {
                           // The text starts after the number, so the count of blank codes is not
                           // pinned.
                           return note.find(" of 256 codes have no glyph and are left blank") !=
                                  std::string::npos;
                         }),
            other.notes.end());
}

TEST(ConversionTest, WhatTheHostLacksIsRefusedAndThePngIsTheSpecimenWithoutAnEncoder) {
  const std::vector<uint8_t> kdf = fenro::WriteKdf(PatternFont(fenro::kWholeCell));
  const Conversion png = ConvertFont(Options("a.kdf", "a.png"), Bytes(kdf), ConversionLibraries{});
  // A missing PNG encoder is no error: the status is 0, bytes stays empty and the picture comes
  // back unencoded for the host to finish.
  ASSERT_EQ(png.status, 0) << png.error;
  EXPECT_TRUE(png.bytes.empty());
  // This must be an ASSERT, as the next lines dereference specimen.
  ASSERT_TRUE(png.specimen);
  EXPECT_GT(png.specimen->width, 0);
  EXPECT_EQ(png.specimen->pixels.size(),
            static_cast<std::size_t>(png.specimen->width * png.specimen->height));
  const Conversion packed =
      ConvertFont(Options("a.kdf", "a.psf.gz"), Bytes(kdf), ConversionLibraries{});
  EXPECT_EQ(packed.status, kConvertBadInput);
  EXPECT_EQ(packed.error, "cannot pack gzip here");
  // These ten bytes are too short for a whole gzip file, so the message expected below shows that
  // the missing library is reported before any unpacking.
  const std::vector<uint8_t> gzipped = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
  const Conversion unpacked =
      ConvertFont(Options("a.psf.gz", "a.kdf"), Bytes(gzipped), ConversionLibraries{});
  EXPECT_EQ(unpacked.error, "cannot unpack gzip here");
  const Conversion pcf = ConvertFont(Options("a.kdf", "a.pcf"), Bytes(kdf), ConversionLibraries{});
  EXPECT_EQ(
      pcf.error,
      "fenro reads pcf fonts but does not write them; write bdf (bdftopcf makes a PCF of it)");
}

TEST(ConversionTest, AnOtbWrittenAtACellReadsBackThroughFreeTypeAsTheSameFont) {
  const fenro::Font font = PatternFont(fenro::CellSize{8, 16});
  ConvertOptions toOtb = Options("a.kdf", "a.otb", "CP866");
  // A KDF carries no cell size, so without this the OTB would be written at 24 x 16.
  toOtb.size = fenro::CellSize{8, 16};
  const Conversion otb = ConvertFont(toOtb, Bytes(fenro::WriteKdf(font)), FreeTypeOnly());
  ASSERT_EQ(otb.status, 0) << otb.error;
  // The same code page is needed both ways, since the OTB finds glyphs by character; another page
  // would move them to other codes.
  const Conversion back =
      ConvertFont(Options("a.otb", "a.kdf", "CP866"), Bytes(otb.bytes), FreeTypeOnly());
  ASSERT_EQ(back.status, 0) << back.error;
  EXPECT_EQ(back.bytes, fenro::WriteKdf(font));
}

}  // namespace
}  // namespace host
