// fenro --convert as its users meet it: the options, the messages, the exit status, and an
// output file that is only ever replaced whole.
#include "host/convert/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "font/bdf.h"
#include "font/font_samples.h"
#include "font/hex.h"
#include "font/kdf.h"
#include "font/otb.h"
#include "font/psf.h"
#include "font/ttf.h"
#include "host/codepage/code_page_by_name.h"
#include "host/convert/conversion.h"
#include "host/convert/file_lines.h"
#include "host/convert/gzip.h"
#include "host/convert/input_file.h"
#include "host/options.h"
#include "host/run.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro_convert_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& content) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Runs fenro with the arguments; the status, with what it wrote to stderr in err.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "fenro");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    ::testing::internal::CaptureStderr();
    const int status = RunFenro(static_cast<int>(argv.size()), argv.data());
    err = ::testing::internal::GetCapturedStderr();
    return status;
  }

  // The conversion of `in` ends with status 2 and one line naming the file and saying
  // `message`, and writes nothing.
  void ExpectRefusedInOneLine(const fs::path& in, const std::string& message) {
    const fs::path out = dir / "out.kdf";
    EXPECT_EQ(Run({"--convert", in, out}), 2);
    EXPECT_EQ(err.rfind("fenro: " + in.string() + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(out));
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  std::string err;
};

TEST_F(ConvertTest, BadInputIsOneLineNamingTheFileAndWhereAndNothingIsWritten) {
  std::string psf = AsString(fenro::WritePsf2(fenro::Font{}, &fenro::Cp437Page()));
  const std::string packed = AsString(Gzip(std::vector<uint8_t>(psf.begin(), psf.end())));
  std::string corrupt = packed;
  corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
  struct Case {
    std::string name;
    std::string content;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"magic.psf", "PSF!", "offset 0: not a PSF font (bad magic)"},
      {"short.psf", psf.substr(0, 100), "offset 100: the glyphs are cut short"},
      {"cut.psf.gz", packed.substr(0, packed.size() / 2), "gzip: the data are cut short"},
      {"corrupt.psf.gz", corrupt, "gzip: "},
      {"broken.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 x 0 0\n", "line 2: 'x' is not a number"},
      {"broken.hex", "0041:00\n", "line 1: 2 digits do not make 16 rows"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const fs::path in = Write(each.name, each.content);
    ExpectRefusedInOneLine(in, each.message);
    fs::remove(in);
  }
}

// A PSF2 header for count glyphs of width x height dots, and no table.
std::string Psf2Header(uint32_t count, uint32_t width, uint32_t height) {
  std::string header = "\x72\xB5\x4A\x86";
  for (uint32_t value : {0u, 32u, 0u, count, height * ((width + 7) / 8), height, width}) {
    for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>(value >> shift);
  }
  return header;
}

std::string Packed(const std::string& plain) {
  return AsString(Gzip(std::vector<uint8_t>(plain.begin(), plain.end())));
}

// The character of code 'A' in a written font's table, replaced by other bytes.
std::string WithCharacterOfA(const std::string& bytes) {
  std::string psf = AsString(fenro::WritePsf2(fenro::Font{}, &fenro::Cp437Page()));
  const std::size_t at = psf.find(
      "\xFF"
      "A\xFF",
      32 + 12288);
  return psf.replace(at + 1, 1, bytes);
}

TEST_F(ConvertTest, InputPastACapOrMalformedIsRefusedInOneLine) {
  const std::string manyGlyphs =
      Psf2Header((1u << 18) + 1, 1, 1) + std::string((1 << 18) + 1, '\x80');
  std::string bomb;
  const std::string mebibyteOfZeros = Packed(std::string(1 << 20, '\0'));
  for (int i = 0; i <= 64; ++i) bomb += mebibyteOfZeros;  // 65 members, 65 MiB unpacked
  const std::string psf = AsString(fenro::WritePsf2(fenro::Font{}, &fenro::Cp437Page()));
  struct Case {
    std::string name;
    std::string content;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"many.psf", manyGlyphs, "offset 16: more than 262144 glyphs, the most a font may have"},
      {"many-packed.psf", Packed(manyGlyphs),
       "offset 16: more than 262144 glyphs, the most a font may have"},
      {"bomb.psf.gz", bomb, "gzip: unpacks to more than 64 MiB, the most a font file may be"},
      {"huge.bdf", "", "larger than 64 MiB, the most a font file may be"},
      {"none.psf", Psf2Header(0, 8, 16), "offset 16: a PSF2 font of 0 glyphs"},
      {"overlong.psf", WithCharacterOfA("\xC1\x81"), "not UTF-8 in the Unicode table"},
      {"surrogate.psf", WithCharacterOfA("\xED\xA0\x80"), "not UTF-8 in the Unicode table"},
      {"trailing.psf.gz", Packed(psf) + "junk",
       "gzip: 4 bytes after the last member that are no gzip member"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const fs::path in = Write(each.name, each.content);
    if (each.name == "huge.bdf") {
      std::ofstream(in, std::ios::binary) << "STARTFONT 2.1\n";
      fs::resize_file(in, (std::size_t{64} << 20) + 1);  // a hole: no disk used
    }
    ExpectRefusedInOneLine(in, each.message);
    fs::remove(in);
  }
}

TEST_F(ConvertTest, GzipMembersFollowingOneAnotherAreOneFile) {
  const fenro::Font font = [] {
    fenro::Font each{};
    for (std::size_t i = 0; i < each.size(); ++i) each[i].fill(static_cast<uint8_t>(i));
    return each;
  }();
  const std::string psf = AsString(fenro::WritePsf2(font, &fenro::Cp437Page()));
  const fs::path in = Write("two.psf.gz", Packed(psf.substr(0, 5000)) + Packed(psf.substr(5000)));
  EXPECT_EQ(Run({"--convert", in, dir / "out.kdf"}), 0) << err;
  const std::string kdf = ReadFile(dir / "out.kdf");
  EXPECT_EQ(kdf, std::string(reinterpret_cast<const char*>(font.data()), sizeof font));
}

// The editor's own format is read as far as its font, however long the file: here 40 GiB, a
// hole beyond the first glyph.
TEST_F(ConvertTest, AKdfIsReadOnlyAsFarAsItsFont) {
  const fs::path in = Write("huge.kdf", std::string(48, '\x5A'));
  fs::resize_file(in, std::size_t{40} << 30);
  EXPECT_EQ(Run({"--convert", in, dir / "out.kdf"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "out.kdf"), std::string(48, '\x5A') + std::string(12288 - 48, '\0'));
}

// Every message quotes what it takes from its input: control characters escaped, long pieces
// cut, so no file, name or option can steer the terminal or flood it.
TEST_F(ConvertTest, InputInMessagesCannotSteerTheTerminal) {
  const std::string injected = "\x1b]0;INJECTED\x07";
  const std::string shown = "\\x1b]0;INJECTED\\x07";
  const fs::path bdf = Write("glyph.bdf", "STARTFONT 2.1\nSTARTCHAR " + injected +
                                              "\nENCODING 65\nBBX 30 1 0 0\n"
                                              "BITMAP\n00000000\nENDCHAR\nENDFONT\n");
  const fs::path named = Write("x" + injected + ".hex", "0041:00\n");
  const fs::path keys = Write("keys", "<" + std::string(10 << 20, 'K') + ">");
  const fs::path good = Write("good", "x");
  struct Case {
    std::vector<std::string> args;
    std::string shows;
    int status = 2;
  };
  const std::vector<Case> cases = {
      {{"--convert", bdf, dir / "out.kdf"}, "glyph " + shown + " (line 2) is 30 x 1 dots"},
      {{"--convert", named, dir / "out.kdf"}, (dir / ("x" + shown + ".hex")).string() + ": line 1"},
      {{"--convert", bdf, dir / "out.kdf", "--from", injected}, "not '" + shown + "'"},
      {{"--convert", bdf, dir / "out.kdf", "--codepage", injected}, "not '" + shown + "'"},
      {{"--adapter", injected}, "not '" + shown + "'"},
      {{"--" + injected}, "unknown option --" + shown + "."},
      {{"--keys", keys}, "unknown key name <" + std::string(100, 'K') + "..."},
      {{"--keys", (dir / injected).string()},
       "cannot read the key script " + (dir / shown).string()},
      {{"--keys", good, "--root", (dir / injected).string()}, shown},
      {{"--keys", good, "--dump", (dir / "none" / injected).string()}, shown},
      {{"--convert", Write("font.kdf", ""), (dir / "none" / (injected + ".kdf")).string()},
       shown,
       1},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.shows);
    EXPECT_EQ(Run(each.args), each.status);
    EXPECT_NE(err.find(each.shows), std::string::npos) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find_first_of(std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0d"
                                            "\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
                                            "\x1a\x1b\x1c\x1d\x1e\x1f\x7f",
                                            32)),
              std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_LT(err.size(), 1000u);
  }
}

TEST_F(ConvertTest, AFailedConversionLeavesTheOldOutputAndNoTemporaryFile) {
  const fs::path in = Write("big.hex", "0041:" + std::string(128, 'F') + "\n");
  const fs::path out = Write("out.kdf", "old font");
  EXPECT_EQ(Run({"--convert", in, out}), 2);
  EXPECT_EQ(err, "fenro: " + in.string() +
                     ": U+0041 is 32 x 16 dots at column 1, row 1, beyond the 24 x 16 cell (--crop "
                     "cuts it to the cell)\n");
  EXPECT_EQ(ReadFile(out), "old font");
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.hex", "out.kdf"}));
  const fs::path good = Write("good.kdf", "");
  EXPECT_EQ(Run({"--convert", good, dir / "none" / "out.kdf"}), 1);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

TEST_F(ConvertTest, CropCutsAndSaysSoAndMissingGlyphsAreCounted) {
  const fs::path in = Write("big.hex", "0041:" + std::string(128, 'F') + "\n");
  const fs::path out = dir / "out.kdf";
  EXPECT_EQ(Run({"--convert", in, out, "--crop"}), 0);
  EXPECT_EQ(err, "fenro: " + in.string() + ": 255 of 256 codes have no glyph and are left blank\n" +
                     "fenro: " + in.string() + ": 1 glyphs were cropped to the 24 x 16 cell\n");
  // The 32 x 16 glyph of all dots keeps its left 24 columns: a full cell.
  const std::string font = ReadFile(out);
  EXPECT_EQ(font.substr(48 * 'A', 48), std::string(48, '\xFF'));
  EXPECT_EQ(font.substr(0, 48 * 'A'), std::string(48 * 'A', '\0'));
}

// A BDF of the given registry with one glyph of one dot at each encoding.
std::string BdfAt(const std::string& registry, const std::string& encoding,
                  const std::vector<int>& codes) {
  std::string text =
      "STARTFONT 2.1\nFONT x\nSIZE 16 72 72\nFONTBOUNDINGBOX 8 16 0 -2\n"
      "STARTPROPERTIES 3\nCHARSET_REGISTRY \"" +
      registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nFONT_ASCENT 14\nENDPROPERTIES\n" +
      "CHARS " + std::to_string(codes.size()) + "\n";
  for (int code : codes) {
    text +=
        "STARTCHAR c\nENCODING " + std::to_string(code) + "\nBBX 8 1 0 0\nBITMAP\n80\nENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

// A BDF and a .hex are read as the file streams, holding only the glyphs a code can take: a
// line longer than a read, lines across reads, CRLF, no newline at the end, a later glyph for a
// character already given and thousands of glyphs off the page give the font that reading the
// whole text gives.
TEST_F(ConvertTest, TextFontsStreamedGiveWhatTheWholeTextGives) {
  std::mt19937 random(5);
  const auto rows = [&](int count, int digits) {
    std::string text;
    const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < count * digits; ++i) text += hex[random() % 16];
    return text;
  };
  std::string bdf =
      "STARTFONT 2.1\r\nCOMMENT " + std::string(200000, 'x') +
      "\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO10646\"\n"
      "CHARSET_ENCODING \"1\"\nENDPROPERTIES\n";
  std::string hex;
  for (int code : {0x41, 0x263A, 0x2592}) {  // the later glyphs for these lose
    bdf += "STARTCHAR late\nENCODING " + std::to_string(code) + "\nBBX 8 16 0 -2\nBITMAP\n";
    for (int row = 0; row < 16; ++row) bdf += "FF\n";
    bdf += "ENDCHAR\n";
  }
  for (int code = 0; code < 12000; ++code) {
    bdf += "STARTCHAR g\r\nENCODING " + std::to_string(code) + "\nBBX 8 16 0 -2\nBITMAP\n";
    for (int row = 0; row < 16; ++row) bdf += rows(1, 2) + (row % 2 ? "\r\n" : "\n");
    bdf += "ENDCHAR\n";
    char head[16];
    std::snprintf(head, sizeof head, "%04X:", code);
    hex += head + rows(16, 2) + (code % 3 ? "\n" : "\r\n");
  }
  hex += "0041:" + std::string(32, 'F');  // no newline at the end
  bdf += "ENDFONT";
  for (const auto& [name, text] : {std::pair{"big.bdf", bdf}, std::pair{"big.hex", hex}}) {
    SCOPED_TRACE(name);
    const fs::path in = Write(name, text);
    ASSERT_EQ(Run({"--convert", in, dir / "out.kdf"}), 0) << err;
    const fenro::SourceFont whole =
        std::string(name).ends_with(".bdf") ? fenro::ReadBdf(text) : fenro::ReadHex(text);
    const fenro::Font expected = fenro::PlaceOnCells(whole, fenro::Cp437Page(), false).font;
    EXPECT_EQ(ReadFile(dir / "out.kdf"), AsString(fenro::WriteKdf(expected)));
  }
}

// The notes, the counts and the page chosen are those of the whole text when the font streams in
// holding only the glyphs it can place: many glyphs off the page, later glyphs for a character
// or a place already given, unencoded ones at a "codeXX" place and without, codes past 255, a
// font's own charset chosen or overridden, and one that names its charset only after its glyphs.
TEST_F(ConvertTest, AStreamedFontGivesTheNotesOfTheWholeText) {
  std::mt19937 random(7);
  const auto glyph = [&](const std::string& name, int encoding) {
    std::string text = "STARTCHAR " + name + "\nENCODING " + std::to_string(encoding) +
                       "\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n";
    for (int row = 0; row < 16; ++row) {
      char byte[4];
      std::snprintf(byte, sizeof byte, "%02X\n", static_cast<unsigned>(random() % 256));
      text += byte;
    }
    return text + "ENDCHAR\n";
  };
  const auto bdf = [&](const std::string& registry, const std::string& encoding, int first,
                       bool propertiesLast) {
    const std::string properties = "STARTPROPERTIES 3\nCHARSET_REGISTRY \"" + registry +
                                   "\"\nCHARSET_ENCODING \"" + encoding +
                                   "\"\nFONT_ASCENT 14\nENDPROPERTIES\n";
    std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -2\n";
    if (!propertiesLast) text += properties;
    for (int i = 0; i < 20000; ++i) text += glyph("g", first + i);
    for (int code = 0; code < 300; code += 3) text += glyph("late", first + code);
    for (int code = 0; code < 256; code += 5) {
      char name[8];
      std::snprintf(name, sizeof name, "code%02X", static_cast<unsigned>(code));
      text += glyph(name, -1) + glyph(name, -1);
    }
    text += glyph("unnamed", -1);
    if (propertiesLast) text += properties;
    return text + "ENDFONT\n";
  };
  std::string hex;
  for (int code = 0x4000; code >= 0; --code) {
    char head[8];
    std::snprintf(head, sizeof head, "%04X:", static_cast<unsigned>(code));
    hex += head + std::string(32, "0F"[code % 2]) + "\n";
  }
  struct Case {
    std::string name;
    std::string text;
    std::string codePage;  // given, or the default
  };
  const std::vector<Case> cases = {
      {"unicode.bdf", bdf("ISO10646", "1", 0, false), ""},
      {"none.bdf", bdf("ISO10646", "1", 0, false), "none"},
      {"koi8.bdf", bdf("KOI8", "R", 0, false), ""},
      {"koi8-cp866.bdf", bdf("KOI8", "R", 0, false), "CP866"},
      {"own.bdf", bdf("FontSpecific", "0", 0, false), ""},
      {"late-charset.bdf", bdf("ISO10646", "1", 0, true), ""},
      {"cjk.bdf", bdf("ISO10646", "1", 0x4E00, false), ""},
      {"reversed.hex", hex, "CP850"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ConvertOptions options;
    options.input = Write(each.name, each.text);
    options.output = dir / "out.psf";
    if (!each.codePage.empty()) {
      std::string error;
      options.codePage = *CodePageByName(each.codePage, error);
      options.codePageGiven = true;
    }
    const ReadSource read = [&](std::size_t largest, std::vector<uint8_t>& bytes, uint64_t& size,
                                std::string& error) {
      return ReadFileStart(options.input, largest, bytes, size, error);
    };
    int opened = 0;
    const OpenSourceLines lines = [&](std::size_t largest, const std::string& tooLarge,
                                      std::string& error) -> std::unique_ptr<SourceLines> {
      ++opened;
      return FileLines::Open(options.input, largest, tooLarge, error);
    };
    const Conversion whole = ConvertFont(options, read, HostConversionLibraries());
    const Conversion streamed = ConvertFont(options, read, HostConversionLibraries(), lines);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(streamed.status, whole.status);
    EXPECT_EQ(streamed.error, whole.error);
    EXPECT_EQ(streamed.notes, whole.notes);
    EXPECT_TRUE(streamed.bytes == whole.bytes);
    EXPECT_FALSE(whole.notes.empty() && whole.error.empty());  // each case has something to say
  }
}

// Fonts none of whose characters has a code under the code page: refused, saying where the
// glyphs lie and what to try, and nothing is written.
TEST_F(ConvertTest, AFontWithNoGlyphOnAnyCodeIsRefusedSayingWhereItsGlyphsLie) {
  const std::vector<int> cjk = {0x4E00, 0x4E01, 0x9FA5};
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cjk.bdf",
       BdfAt("ISO10646", "1", cjk),
       {},
       "none of its characters falls on a code of CP437: its 3 glyphs lie at U+4E00..U+9FA5; try "
       "another --codepage, or --codepage none"},
      {"cyrillic.hex",
       "0416:" + std::string(32, '0') + "\n",
       {"--codepage", "ISO-8859-2"},
       "none of its characters falls on a code of ISO-8859-2: its 1 glyphs lie at U+0416..U+0416"},
      {"jis.bdf",
       BdfAt("JISX0208.1983", "0", {0x2121, 0x7E7E}),
       {},
       "none of its glyphs lies at a code from 0 to 255: its 2 glyphs lie at codes 8481..32382 of "
       "its own encoding"},
      {"empty.hex", "", {}, "the font holds no glyphs"},
      {"unencoded.bdf", BdfAt("ISO10646", "1", {-1, -1}), {}, "its 2 glyphs name no characters"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const fs::path in = Write(each.name, each.content);
    const fs::path out = dir / "out.kdf";
    std::vector<std::string> args = {"--convert", in, out};
    args.insert(args.end(), each.options.begin(), each.options.end());
    EXPECT_EQ(Run(args), 2);
    EXPECT_EQ(err.rfind("fenro: " + in.string() + ": " + each.message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(out));
  }
  // One glyph on a code is enough.
  const fs::path some = Write("some.bdf", BdfAt("ISO10646", "1", {0x4E00, 0x41}));
  EXPECT_EQ(Run({"--convert", some, dir / "out.kdf"}), 0) << err;
  EXPECT_EQ(err, "fenro: " + some.string() +
                     ": 1 of its 2 glyphs fall on no code of CP437 and are left out\n" + "fenro: " +
                     some.string() + ": 255 of 256 codes have no glyph and are left blank\n");
}

TEST_F(ConvertTest, AKdfOfAnotherSizeIsReadAsGetReadsItAndSaysSo) {
  const fs::path shortFont = Write("short.kdf", std::string(5000, '\x5A'));
  EXPECT_EQ(Run({"--convert", shortFont, dir / "out.psf"}), 0);
  EXPECT_EQ(err, "fenro: " + shortFont.string() +
                     ": 5000 bytes, where a font has 12288; read as Get reads it, 152 glyphs not "
                     "whole (blank or cut)\n");
  const fs::path longFont = Write("long.kdf", std::string(12300, '\x5A'));
  EXPECT_EQ(Run({"--convert", longFont, dir / "back.kdf"}), 0);
  EXPECT_EQ(err, "fenro: " + longFont.string() +
                     ": 12300 bytes, where a font has 12288; read as Get reads it, the 12 bytes "
                     "after the font ignored\n");
  EXPECT_EQ(ReadFile(dir / "back.kdf"), std::string(12288, '\x5A'));
}

// Through another code page: a PSF's Unicode table picks the glyphs, and the written table is the
// page's. An ISO page's control codes have no character, so they get no entry and, in a .hex,
// no line, which is said.
TEST_F(ConvertTest, ConversionsGoThroughTheCodePage) {
  fenro::Font font{};
  for (int code = 0; code < 256; ++code)
    font[static_cast<std::size_t>(code)][0] = static_cast<uint8_t>(code);
  const std::vector<uint8_t> kdf(reinterpret_cast<const uint8_t*>(font.data()),
                                 reinterpret_cast<const uint8_t*>(font.data()) + sizeof font);
  const fs::path in = Write("font.kdf", AsString(kdf));
  const fs::path psf = dir / "koi8.psf";
  ASSERT_EQ(Run({"--convert", in, psf, "--codepage", "KOI8-R"}), 0) << err;
  EXPECT_EQ(err, "");
  const std::string written = ReadFile(psf);
  const fenro::SourceFont source =
      fenro::ReadPsf(std::vector<uint8_t>(written.begin(), written.end()));
  ASSERT_EQ(source.glyphs.size(), 256u);
  EXPECT_EQ(source.glyphs[0xC1].characters, std::vector<char32_t>{U'\u0430'});
  EXPECT_EQ(source.glyphs[0x41].characters, std::vector<char32_t>{U'A'});
  EXPECT_TRUE(source.glyphs[0x01].characters.empty());
  // Read back through CP866, the KOI8-R letter a lands on CP866's code for it.
  ASSERT_EQ(Run({"--convert", psf, dir / "cp866.kdf", "--codepage", "IBM866"}), 0) << err;
  const std::string cp866 = ReadFile(dir / "cp866.kdf");
  EXPECT_EQ(static_cast<uint8_t>(cp866[48 * 0xA0]), 0xC1);
  const fs::path hex = dir / "latin2.hex";
  ASSERT_EQ(Run({"--convert", in, hex, "--codepage", "iso-8859-2"}), 0) << err;
  EXPECT_EQ(err, "fenro: " + hex.string() +
                     ": 64 glyphs left out, at codes ISO-8859-2 gives no character of their own: "
                     "01h-1Fh 7Fh-9Fh\n");
  const std::string lines = ReadFile(hex);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 256 - 65);
}

// A font of its own codes that declares its charset is read in that charset's code page, which a
// line names, and written in it; --codepage still wins, and a charset that is no one-byte page
// gives code page none.
TEST_F(ConvertTest, AFontIsReadInItsOwnCharsetUnlessCodepageSaysOtherwise) {
  const fs::path koi8 = Write("koi8.bdf", BdfAt("KOI8", "R", {0x01, 0xC1}));
  const fs::path out = dir / "out.psf";
  ASSERT_EQ(Run({"--convert", koi8, out}), 0) << err;
  EXPECT_EQ(err.substr(0, err.find('\n') + 1),
            "fenro: " + koi8.string() +
                ": code page KOI8-R, the font's own charset KOI8-R (--codepage names another)\n");
  std::string written = ReadFile(out);
  fenro::SourceFont back = fenro::ReadPsf(std::vector<uint8_t>(written.begin(), written.end()));
  EXPECT_EQ(back.glyphs[0xC1].characters, std::vector<char32_t>{U'\u0430'});  // KOI8-R's a
  // Its control code's glyph too: the 8 x 16 cell's row 14 has the one dot.
  EXPECT_EQ(static_cast<uint8_t>(written[32 + 16 * 0x01 + 13]), 0x80);
  // Through CP866 the letter goes to CP866's code of it; the control code's glyph, named by no
  // character, stays at its place.
  ASSERT_EQ(Run({"--convert", koi8, dir / "cp866.kdf", "--codepage", "CP866"}), 0) << err;
  EXPECT_EQ(err,
            "fenro: " + koi8.string() + ": 254 of 256 codes have no glyph and are left blank\n");
  const std::string cp866 = ReadFile(dir / "cp866.kdf");
  EXPECT_NE(cp866.substr(48 * 0xA0, 48), std::string(48, '\0'));
  EXPECT_NE(cp866.substr(48 * 0x01, 48), std::string(48, '\0'));
  EXPECT_EQ(cp866.substr(48 * 0xC1, 48), std::string(48, '\0'));
  // A charset iconv has no one-byte page for: the codes as they are, under "none".
  const fs::path own = Write("own.bdf", BdfAt("FontSpecific", "0", {0x41}));
  ASSERT_EQ(Run({"--convert", own, out}), 0) << err;
  EXPECT_EQ(err.substr(0, err.find('\n') + 1),
            "fenro: " + own.string() +
                ": code page none, its codes as they are: the font's charset FontSpecific-0 is no "
                "one-byte code page iconv knows (--codepage names one)\n");
  written = ReadFile(out);
  EXPECT_EQ(fenro::ReadPsf(std::vector<uint8_t>(written.begin(), written.end())).unicode, false);
}

// What a format that names glyphs by character cannot carry is named, code by code, in runs: the
// control codes of KOI8-R, and under CP850 the pictures of 14h and 15h, whose characters are
// F4h's and F5h's.
TEST_F(ConvertTest, TheCodesAFormatCannotCarryAreNamed) {
  fenro::Font font{};
  for (int code = 0; code < 256; ++code)
    font[static_cast<std::size_t>(code)][7] = static_cast<uint8_t>(code | 1);
  const fs::path in =
      Write("font.kdf", std::string(reinterpret_cast<const char*>(font.data()), sizeof font));
  for (const char* format : {"hex", "ttf", "otb"}) {
    SCOPED_TRACE(format);
    const fs::path out = dir / (std::string("out.") + format);
    ASSERT_EQ(Run({"--convert", in, out, "--codepage", "KOI8-R"}), 0) << err;
    EXPECT_EQ(err, "fenro: " + out.string() +
                       ": 33 glyphs left out, at codes KOI8-R gives no character of their own: "
                       "00h-1Fh 7Fh\n");
    ASSERT_EQ(Run({"--convert", in, out, "--codepage", "CP850"}), 0) << err;
    EXPECT_EQ(err, "fenro: " + out.string() +
                       ": 2 glyphs left out, at codes CP850 gives no character of their own: "
                       "14h-15h\n");
  }
  // PSF and BDF keep them all.
  for (const char* format : {"psf", "bdf"}) {
    const fs::path out = dir / (std::string("out.") + format);
    ASSERT_EQ(Run({"--convert", in, out, "--codepage", "KOI8-R"}), 0) << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(Run({"--convert", out, dir / "back.kdf", "--codepage", "KOI8-R"}), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(ReadFile(dir / "back.kdf") == ReadFile(in)) << format;
  }
}

TEST_F(ConvertTest, AReplacedOutputKeepsItsModeAndANewOneIsCreated) {
  const fs::path in = Write("font.kdf", std::string(12288, '\x5A'));
  const fs::path out = Write("font.psf", "old");
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  EXPECT_EQ(Run({"--convert", in, out}), 0) << err;
  EXPECT_EQ(err, "");
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(out).substr(0, 4), "\x72\xB5\x4A\x86");
  EXPECT_EQ(Names(), (std::vector<std::string>{"font.kdf", "font.psf"}));
}

TEST_F(ConvertTest, NamesWithoutAFolderAreInTheCurrentFolder) {
  Write("font.kdf", std::string(12288, '\x5A'));
  const fs::path was = fs::current_path();
  fs::current_path(dir);
  const int status = Run({"--convert", "font.kdf", "new.psf"});
  fs::current_path(was);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(ReadFile(dir / "new.psf").substr(0, 4), "\x72\xB5\x4A\x86");
}

TEST_F(ConvertTest, FormatsComeFromTheNamesOrFromFromAndTo) {
  const fs::path in = Write("font.data", std::string(12288, '\x11'));
  EXPECT_EQ(Run({"--convert", in, dir / "x.bdf"}), 2);
  EXPECT_NE(err.find("cannot tell the format of " + in.string() + " from its name; give --from"),
            std::string::npos)
      << err;
  EXPECT_EQ(Run({"--convert", in, dir / "x.out", "--from", "kdf", "--to", "psf.gz"}), 0) << err;
  EXPECT_TRUE(IsGzip([&] {
    const std::string text = ReadFile(dir / "x.out");
    return std::vector<uint8_t>(text.begin(), text.end());
  }()));
  EXPECT_EQ(Run({"--convert", dir / "x.out", dir / "back.KDF", "--from", "psf"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "back.KDF"), ReadFile(in));
  EXPECT_EQ(Run({"--convert", in, dir / "x.png", "--from", "kdf", "--scale", "1"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "x.png").substr(1, 3), "PNG");
  EXPECT_EQ(Run({"--convert", dir / "x.png", dir / "y.kdf"}), 2);
  EXPECT_EQ(Run({"--convert", in, dir / "y.bdf", "--from", "kdf", "--family", "a-b"}), 2);
  EXPECT_EQ(Run({"--convert", in, dir / "y.bdf", "--from", "pcf"}), 2);
  EXPECT_NE(err.find(in.string() + ": FreeType: not a font FreeType reads (unknown file format)"),
            std::string::npos)
      << err;
  EXPECT_EQ(Run({"--convert", in, dir / "y.bdf", "--from", "woff"}), 2);
  EXPECT_NE(err.find("option --from takes kdf, psf, psfu, psf.gz, bdf, hex, png, pcf, fnt, fon, "
                     "otb or ttf, not 'woff'"),
            std::string::npos)
      << err;
  EXPECT_EQ(Run({"--convert", in, dir / "y.pcf", "--from", "kdf"}), 2);
  EXPECT_NE(err.find("fenro reads pcf fonts but does not write them; write bdf"), std::string::npos)
      << err;
}

TEST(ConvertOptionsTest, ParsedWithTheHostOptions) {
  const char* argv[] = {"fenro",  "--convert=in.bdf", "out.psf", "--codepage", "none",
                        "--crop", "--family",         "My Font", "--scale=4",  "--to",
                        "psfu",   "--from",           "bdf"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostOptions(13, argv, options, error)) << error;
  const ConvertOptions& convert = options.convert;
  EXPECT_TRUE(convert.requested);
  EXPECT_EQ(convert.input, "in.bdf");
  EXPECT_EQ(convert.output, "out.psf");
  EXPECT_EQ(convert.codePage, fenro::NoCodePage());
  EXPECT_TRUE(convert.crop);
  EXPECT_EQ(convert.family, "My Font");
  EXPECT_EQ(convert.scale, 4);
  EXPECT_EQ(convert.from, "bdf");
  EXPECT_EQ(convert.to, "psfu");
}

// --codepage is the editor's option too: without --convert it is no conversion option.
TEST(ConvertOptionsTest, ACodePageAloneIsTheEditors) {
  const char* argv[] = {"fenro", "--codepage=koi8-r", "/H"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
  EXPECT_FALSE(options.convert.requested);
  EXPECT_EQ(options.convert.firstOtherOption, "");
  EXPECT_EQ(options.convert.codePage.name, "KOI8-R");
  EXPECT_EQ(options.convert.codePage.CharacterOf(0xC1), U'\u0430');
}

TEST(ConvertOptionsTest, BadValuesGetOneLineNamingTheOption) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--convert", "in.kdf"}, "option --convert needs two files, IN and OUT"},
      {{"--codepage", "UTF-8"},
       "option --codepage takes a code page of one byte a character; UTF-8 is not one"},
      {{"--scale", "0"}, "option --scale takes a whole number from 1 to 16, not '0'"},
      {{"--scale", "17"}, "option --scale takes a whole number from 1 to 16, not '17'"},
      {{"--scale", "2x"}, "option --scale takes a whole number from 1 to 16, not '2x'"},
      {{"--crop=yes"}, "option --crop takes no value"},
      {{"--family"}, "option --family needs a value"},
      {{"--size", "25x16"},
       "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not '25x16'"},
      {{"--size", "8x0"},
       "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not '8x0'"},
      {{"--size", "8"},
       "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not '8'"},
      {{"--size", "x16"},
       "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not 'x16'"},
      {{"--size", "8x16x2"},
       "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not '8x16x2'"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<const char*> argv = {"fenro"};
    argv.insert(argv.end(), args.begin(), args.end());
    HostOptions options;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error));
    EXPECT_EQ(error, message);
  }
}

TEST_F(ConvertTest, OnlyARegularFileIsRead) {
  const fs::path fifo = dir / "fifo.kdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Run({"--convert", fifo, dir / "out.psf"}), 2);  // it would block if it were opened
  EXPECT_EQ(err, "fenro: cannot read " + fifo.string() + ": Permission denied\n");
  EXPECT_EQ(Run({"--convert", dir, dir / "out.psf", "--from", "kdf"}), 2);
  EXPECT_EQ(err, "fenro: cannot read " + dir.string() + ": Is a directory\n");
  EXPECT_EQ(Run({"--convert", dir / "none.kdf", dir / "out.psf"}), 2);
  EXPECT_EQ(err,
            "fenro: cannot read " + (dir / "none.kdf").string() + ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir / "out.psf"));
}

TEST_F(ConvertTest, ConversionOptionsWithoutConvertAreRefused) {
  EXPECT_EQ(Run({"--to", "bdf"}), 2);
  EXPECT_EQ(err, "fenro: option --to needs --convert IN OUT\n");
}

// A PSF font of 8 x 16 glyphs, glyph n with its top-left dot set and, for n = 'W', one dot in
// the column given.
std::string Psf8x16(int wideColumn = 0) {
  std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86, 0,  0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0,
                                0,    1,    0,    0,    16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int row = 0; row < 16; ++row) bytes.push_back(row == 0 ? 0x80 : 0);
  }
  if (wideColumn > 0) bytes[32 + 16 * 'W' + 1] |= static_cast<uint8_t>(0x80 >> (wideColumn - 1));
  return AsString(bytes);
}

TEST_F(ConvertTest, TheSourcesCellIsKeptUnlessSizeSetsAnother) {
  const fs::path psf = Write("small.psf", Psf8x16());
  // PSF 8 x 16 to BDF, and to PSF, stays 8 x 16.
  ASSERT_EQ(Run({"--convert", psf, dir / "small.bdf"}), 0) << err;
  EXPECT_NE(ReadFile(dir / "small.bdf").find("FONTBOUNDINGBOX 8 16 0 -2\n"), std::string::npos);
  ASSERT_EQ(Run({"--convert", dir / "small.bdf", dir / "again.psf"}), 0) << err;
  const std::string again = ReadFile(dir / "again.psf");
  EXPECT_EQ(again.substr(20, 12), AsString({16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0}));
  // A KDF carries no size: 24 x 16 unless --size says otherwise.
  ASSERT_EQ(Run({"--convert", psf, dir / "font.kdf"}), 0) << err;
  ASSERT_EQ(Run({"--convert", dir / "font.kdf", dir / "whole.psf"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "whole.psf").substr(20, 12),
            AsString({48, 0, 0, 0, 16, 0, 0, 0, 24, 0, 0, 0}));
  ASSERT_EQ(Run({"--convert", dir / "font.kdf", dir / "back.psf", "--size", "8x16"}), 0) << err;
  EXPECT_TRUE(ReadFile(dir / "back.psf").substr(16, 16 + 256 * 16) == ReadFile(psf).substr(16));
  // .hex: 16 rows always, the width in whole bytes.
  ASSERT_EQ(Run({"--convert", dir / "font.kdf", dir / "narrow.hex", "--size", "5x10"}), 0) << err;
  const std::string hex = ReadFile(dir / "narrow.hex");
  EXPECT_EQ(hex.substr(0, hex.find('\n')), "0000:80" + std::string(30, '0'));
}

TEST_F(ConvertTest, DotsBeyondTheSizeAreRefusedNamingTheCodeUnlessCropped) {
  const fs::path psf = Write("wide.psf", Psf8x16(8));
  ASSERT_EQ(Run({"--convert", psf, dir / "wide.kdf"}), 0) << err;
  EXPECT_EQ(Run({"--convert", dir / "wide.kdf", dir / "out.psf", "--size", "7x16"}), 2);
  EXPECT_EQ(err,
            "fenro: " + (dir / "wide.kdf").string() +
                ": code 57h (U+0057) has dots beyond the 7 x 16 cell (--crop cuts them off)\n");
  EXPECT_FALSE(fs::exists(dir / "out.psf"));
  EXPECT_EQ(Run({"--convert", dir / "wide.kdf", dir / "out.psf", "--size", "7x16", "--crop"}), 0);
  EXPECT_EQ(err, "fenro: " + (dir / "wide.kdf").string() +
                     ": 1 glyphs were cropped to the 7 x 16 cell\n");
  const std::string cut = ReadFile(dir / "out.psf");
  EXPECT_EQ(cut.substr(32 + 16 * 'W', 16), std::string(1, '\x80') + std::string(15, '\0'));
}

TEST_F(ConvertTest, SfntFontsReadBackThroughFreeType) {
  const fs::path psf = Write("small.psf", Psf8x16(5));
  for (const char* format : {"otb", "ttf"}) {
    const fs::path sfnt = dir / (std::string("font.") + format);
    ASSERT_EQ(Run({"--convert", psf, sfnt, "--family", "Round Trip"}), 0) << err;
    ASSERT_EQ(Run({"--convert", sfnt, dir / "back.psf"}), 0) << format << ": " << err;
    // The glyphs come back; the header differs only in the Unicode table the code page adds.
    const std::string back = ReadFile(dir / "back.psf");
    EXPECT_EQ(back.substr(16, 16), ReadFile(psf).substr(16, 16)) << format;
    EXPECT_TRUE(back.substr(32, 256 * 16) == ReadFile(psf).substr(32)) << format;
  }
  // A strike is chosen by its height.
  EXPECT_EQ(Run({"--convert", dir / "font.otb", dir / "x.psf", "--size", "8x14"}), 2);
  EXPECT_EQ(err, "fenro: " + (dir / "font.otb").string() +
                     ": FreeType: no strike 14 pixels high; the font has 8 x 16 (--size WxH picks "
                     "one by its height)\n");
}

TEST_F(ConvertTest, AFamilyLongerThanTheNameTableHoldsIsCutWithALine) {
  const fs::path kdf = Write("font.kdf", std::string(12288, '\0'));
  const std::string family(40000, 'F');
  for (const char* format : {"ttf", "otb"}) {
    const fs::path out = dir / (std::string("font.") + format);
    EXPECT_EQ(Run({"--convert", kdf, out, "--family", family}), 0) << err;
    EXPECT_EQ(err, "fenro: " + out.string() + ": the family name is cut to its first 10879 " +
                       "characters, all the name table holds\n");
  }
  EXPECT_EQ(Run({"--convert", kdf, dir / "font.ttf", "--family", family.substr(0, 10879)}), 0);
  EXPECT_EQ(err, "");
}

// Where the table of the tag lies in an sfnt file, and its directory record.
struct TableAt {
  std::size_t record = 0;
  std::size_t offset = 0;
  std::size_t length = 0;
};
TableAt FindTable(const std::string& bytes, const std::string& tag) {
  const auto be = [&](std::size_t at, int size) {
    std::size_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  for (std::size_t t = 0; t < be(4, 2); ++t) {
    const std::size_t record = 12 + 16 * t;
    if (bytes.substr(record, 4) == tag) return {record, be(record + 8, 4), be(record + 12, 4)};
  }
  return {};
}

// Damage to an sfnt font: each byte of the OpenType bitmap font's strike index (EBLC) changed in
// turn, each bit of the TrueType font's glyf tag, a table cut off by the file's end: the font is
// refused with status 2 and one line. With the damaged table's checksum mended, the font is
// refused, or reads with glyphs drawn from other images: never as blank with success, and never
// with a count of codes without a glyph that is not what was left blank.
TEST_F(ConvertTest, ADamagedSfntFontIsRefusedNeverReadAsBlank) {
  const fenro::Font font = fenro::RandomFont(11);
  const std::string original = AsString(fenro::WriteKdf(font));
  const std::string otb = AsString(fenro::WriteOtb(font, fenro::Cp437Page(), "Damage"));
  const std::string ttf = AsString(fenro::WriteTtf(font, fenro::Cp437Page(), "Damage"));
  struct Case {
    std::string name;
    std::string bytes;
    bool mended = false;  // its checksum made right again: the structure alone is judged
  };
  std::vector<Case> cases;
  // Each damaged EBLC also with its checksum mended, as a tool that rewrites the font would.
  const TableAt eblc = FindTable(otb, "EBLC");
  const auto mendChecksum = [&](std::string bytes) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < eblc.length; i += 4) {
      uint32_t word = 0;
      for (std::size_t j = i; j < i + 4; ++j) {
        word = word << 8 | (j < eblc.length ? static_cast<uint8_t>(bytes[eblc.offset + j]) : 0);
      }
      sum += word;
    }
    for (int i = 0; i < 4; ++i) bytes[eblc.record + 4 + i] = static_cast<char>(sum >> (24 - 8 * i));
    return bytes;
  };
  for (std::size_t i = 0; i < eblc.length; ++i) {
    for (const uint8_t change : {0x01, 0x80, 0xFF}) {
      std::string damaged = otb;
      damaged[eblc.offset + i] = static_cast<char>(damaged[eblc.offset + i] ^ change);
      const std::string name = "EBLC byte " + std::to_string(i) + " ^ " + std::to_string(change);
      cases.push_back({name, damaged});
      cases.push_back({name + ", its checksum mended", mendChecksum(damaged), true});
    }
  }
  const TableAt glyf = FindTable(ttf, "glyf");
  for (int bit = 0; bit < 32; ++bit) {
    std::string damaged = ttf;
    damaged[glyf.record + bit / 8] =
        static_cast<char>(damaged[glyf.record + bit / 8] ^ (1 << bit % 8));
    cases.push_back({"glyf tag bit " + std::to_string(bit), damaged});
  }
  cases.push_back({"ttf cut in its glyf table", ttf.substr(0, glyf.offset + glyf.length / 2)});
  const TableAt ebdt = FindTable(otb, "EBDT");
  cases.push_back({"otb cut in its EBDT table", otb.substr(0, ebdt.offset + ebdt.length / 2)});
  int refused = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const fs::path in = Write("damaged.ttf", each.bytes);
    const fs::path out = dir / "out.kdf";
    fs::remove(out);
    const int status = Run({"--convert", in, out});
    if (status == 2) {
      ++refused;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    ASSERT_EQ(status, 0) << err;
    ASSERT_TRUE(each.mended) << "read though damaged";
    // Damage that leaves the index whole but names other images draws other glyphs; codes the
    // strike misses are counted, and never are all the glyphs read as blank.
    const std::string back = ReadFile(out);
    int blank = 0;
    for (int code = 0; code < 256; ++code) {
      blank += back.substr(48 * code, 48) == std::string(48, '\0');
    }
    EXPECT_LT(blank, 256) << err;
    int counted = 0;
    std::sscanf(err.c_str(), ("fenro: " + in.string() + ": %d of 256 codes have no glyph").c_str(),
                &counted);
    EXPECT_LE(counted, blank) << err;
    EXPECT_EQ(err.empty(), counted == 0) << err;
  }
  EXPECT_GT(refused, 0);
}

TEST(ConvertOptionsTest, UsageNamesEveryConversionOption) {
  const std::string usage = UsageText();
  for (const char* name : {"--convert IN OUT", "--from FORMAT", "--to FORMAT", "--codepage",
                           "--crop", "--family NAME", "--scale N", "--size WxH"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace host
