// fenro --convert as its users meet it: the options, the messages, the exit status, and an
// output file that is only ever replaced whole.
#include "host/convert/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font/psf.h"
#include "host/convert/gzip.h"
#include "host/options.h"
#include "host/run.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte; one that cannot be opened gives "", the same as an empty file, so
// a test that must tell the two apart also checks fs::exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Each test gets a fixture object of its own, and with it a new folder and an empty err, so no
// test sees another's files or messages. Run calls the command inside the test process, so
// process-wide state such as the current folder is shared with it.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it picks over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fenro_convert_XXXXXX";
    // A fatal failure in SetUp keeps the test body from running; with dir still empty, the body's
    // paths would fall in the current folder.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& content) {
    const fs::path path = dir / name;
    // The stream is a temporary, closed at the end of the statement, so the content is in the file
    // before a test hands the path to Run. An existing file of that name is overwritten.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Runs fenro with the arguments; the status, with what it wrote to stderr in err.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "fenro");
    std::vector<const char*> argv;
    // The pointers lead into the strings of args, which is this call's own copy and must not
    // change from here on. No null pointer ends the list, so its length goes along with it.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    ::testing::internal::CaptureStderr();
    const int status = RunFenro(static_cast<int>(argv.size()), argv.data());
    // Replaces what the run before left in err, so a test has to check err before it calls Run
    // again.
    err = ::testing::internal::GetCapturedStderr();
    return status;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // The order of directory_iterator is unspecified; sorting lets a test compare the whole folder
    // with a fixed list, and a temporary file left behind then shows up as an extra name.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  std::string err;
};

TEST_F(ConvertTest, BadInputIsOneLineNamingTheFileAndWhereAndNothingIsWritten) {
  std::string psf = AsString(fenro::WritePsf2(fenro::Font{}, fenro::CodePage::Cp437));
  const std::string packed = AsString(Gzip(std::vector<uint8_t>(psf.begin(), psf.end())));
  std::string corrupt = packed;
  // Byte 12 lies past gzip's fixed ten-byte header, so the file still begins as gzip and the
  // damage is met further in. XOR with a nonzero value is sure to change the byte.
  corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
  struct Case {
    std::string name;
    std::string content;
    std::string message;
  };
  // The inputs fail at different depths. short.psf, for one, ends 68 bytes into the glyphs that
  // follow the 32-byte header, so the offset reported is 100, the file's length. For
  // corrupt.psf.gz only the prefix is fixed, not which check finds the damage.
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
    const fs::path out = dir / "out.kdf";
    EXPECT_EQ(Run({"--convert", in, out}), 2);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the file's name.
    EXPECT_EQ(err.rfind("fenro: " + in.string() + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(each.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(in);
  }
}

TEST_F(ConvertTest, AFailedConversionLeavesTheOldOutputAndNoTemporaryFile) {
  // 128 hex digits are 64 bytes, 4 for each of 16 rows, so the glyph is 32 dots wide and 8 of its
  // columns do not fit the 24-dot cell.
  const fs::path in = Write("big.hex", "0041:" + std::string(128, 'F') + "\n");
  const fs::path out = Write("out.kdf", "old font");
  EXPECT_EQ(Run({"--convert", in, out}), 2);
  EXPECT_EQ(err, "fenro: " + in.string() +
                     ": U+0041 is 32 x 16 dots at column 1, row 1, beyond the 24 x 16 cell (--crop "
                     "cuts it to the cell)\n");
  EXPECT_EQ(ReadFile(out), "old font");
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.hex", "out.kdf"}));
  const fs::path good = Write("good.kdf", "");
  // Here the input is accepted and the output's folder does not exist. Status 1 sets a failed
  // write apart from bad input or options, which end with 2.
  EXPECT_EQ(Run({"--convert", good, dir / "none" / "out.kdf"}), 1);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

TEST_F(ConvertTest, CropCutsAndSaysSoAndMissingGlyphsAreCounted) {
  const fs::path in = Write("big.hex", "0041:" + std::string(128, 'F') + "\n");
  const fs::path out = dir / "out.kdf";
  EXPECT_EQ(Run({"--convert", in, out, "--crop"}), 0);
  // Cropping succeeds, so the status is 0 and stderr holds notes, not an error. The file defines
  // U+0041 alone, which leaves 255 of the 256 codes blank.
  EXPECT_EQ(err, "fenro: " + in.string() + ": 255 of 256 codes have no glyph and are left blank\n" +
                     "fenro: " + in.string() + ": 1 glyphs were cropped to the 24 x 16 cell\n");
  // The 32 x 16 glyph of all dots keeps its left 24 columns: a full cell.
  const std::string font = ReadFile(out);
  // A KDF glyph takes 48 bytes, 3 for each of 16 rows, with no header before the first one, so 'A'
  // (65) starts at byte 3120.
  EXPECT_EQ(font.substr(48 * 'A', 48), std::string(48, '\xFF'));
  EXPECT_EQ(font.substr(0, 48 * 'A'), std::string(48 * 'A', '\0'));
}

TEST_F(ConvertTest, AReplacedOutputKeepsItsModeAndANewOneIsCreated) {
  // 256 glyphs of 48 bytes make 12288, the size of a whole KDF font.
  const fs::path in = Write("font.kdf", std::string(12288, '\x5A'));
  const fs::path out = Write("font.psf", "old");
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  EXPECT_EQ(Run({"--convert", in, out}), 0) << err;
  EXPECT_EQ(err, "");
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  // A new file moved into the old one's place brings its own mode unless the old mode is carried
  // over to it. The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(out).substr(0, 4), "\x72\xB5\x4A\x86");
  EXPECT_EQ(Names(), (std::vector<std::string>{"font.kdf", "font.psf"}));
}

TEST_F(ConvertTest, NamesWithoutAFolderAreInTheCurrentFolder) {
  Write("font.kdf", std::string(12288, '\x5A'));
  const fs::path was = fs::current_path();
  fs::current_path(dir);
  const int status = Run({"--convert", "font.kdf", "new.psf"});
  // The current folder belongs to the whole process, so it is put back before any check can end
  // the test and before TearDown removes dir.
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
  // The name x.out says nothing of a format, so --to alone decides, and the gzip test below proves
  // that it was followed.
  EXPECT_EQ(Run({"--convert", in, dir / "x.out", "--from", "kdf", "--to", "psf.gz"}), 0) << err;
  EXPECT_TRUE(IsGzip([&] {
    const std::string text = ReadFile(dir / "x.out");
    return std::vector<uint8_t>(text.begin(), text.end());
  }()));
  // The input is gzipped although --from says plain psf, so the packing is recognised from the
  // content. The capital .KDF shows that the case of an extension does not matter.
  EXPECT_EQ(Run({"--convert", dir / "x.out", dir / "back.KDF", "--from", "psf"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "back.KDF"), ReadFile(in));
  EXPECT_EQ(Run({"--convert", in, dir / "x.png", "--from", "kdf", "--scale", "1"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "x.png").substr(1, 3), "PNG");
  EXPECT_EQ(Run({"--convert", dir / "x.png", dir / "y.kdf"}), 2);
  // Hyphens separate the fields of the X font name that a BDF font carries, so a family name with
  // one in it is refused.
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
  // 13 is the number of entries in argv and has to follow any change to the list. The list mixes
  // --name=value with --name value, and gives IN after an equals sign with OUT as the next
  // argument.
  ASSERT_TRUE(ParseHostOptions(13, argv, options, error)) << error;
  const ConvertOptions& convert = options.convert;
  EXPECT_TRUE(convert.requested);
  EXPECT_EQ(convert.input, "in.bdf");
  EXPECT_EQ(convert.output, "out.psf");
  EXPECT_EQ(convert.codePage, fenro::CodePage::None);
  EXPECT_TRUE(convert.crop);
  EXPECT_EQ(convert.family, "My Font");
  EXPECT_EQ(convert.scale, 4);
  EXPECT_EQ(convert.from, "bdf");
  EXPECT_EQ(convert.to, "psfu");
}

TEST(ConvertOptionsTest, BadValuesGetOneLineNamingTheOption) {
  // The numbers sit just outside their limits (0 and 17 for --scale, 25 and 0 for --size) or have
  // a missing or an extra part. The message is compared whole, so a change to its wording in the
  // parser must be made here too.
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--convert", "in.kdf"}, "option --convert needs two files, IN and OUT"},
      {{"--codepage", "cp850"}, "option --codepage takes cp437 or none, not 'cp850'"},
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
  // Mode 0600 lets the owner read, so the refusal expected below comes from the kind of file and
  // not from its permissions.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Run({"--convert", fifo, dir / "out.psf"}), 2);  // it would block if it were opened
  EXPECT_EQ(err, "fenro: cannot read " + fifo.string() + ": Permission denied\n");
  // The folder's name has no extension; without --from the run would stop at the unknown format
  // before it came to the file's type.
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
  // After the four magic bytes come little-endian 32-bit words: version 0, header size 32, flags 0
  // (no Unicode table), 256 glyphs, 16 bytes a glyph, height 16, width 8.
  std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86, 0,  0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0,
                                0,    1,    0,    0,    16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int row = 0; row < 16; ++row) bytes.push_back(row == 0 ? 0x80 : 0);
  }
  // Columns count from 1, and 0 adds no dot. Column 8 gives 0x80 >> 7 = 0x01, put in the second
  // row so that it stays apart from the corner dot.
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
  // Bytes 20 to 31 of the header are the bytes per glyph, the height and the width.
  EXPECT_EQ(again.substr(20, 12), AsString({16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0}));
  // A KDF carries no size: 24 x 16 unless --size says otherwise.
  ASSERT_EQ(Run({"--convert", psf, dir / "font.kdf"}), 0) << err;
  ASSERT_EQ(Run({"--convert", dir / "font.kdf", dir / "whole.psf"}), 0) << err;
  EXPECT_EQ(ReadFile(dir / "whole.psf").substr(20, 12),
            AsString({48, 0, 0, 0, 16, 0, 0, 0, 24, 0, 0, 0}));
  ASSERT_EQ(Run({"--convert", dir / "font.kdf", dir / "back.psf", "--size", "8x16"}), 0) << err;
  // The comparison starts at byte 16, past the flags, which differ when a Unicode table is added,
  // and stops after the last glyph, before such a table. EXPECT_TRUE keeps a failure from printing
  // thousands of binary bytes.
  EXPECT_TRUE(ReadFile(dir / "back.psf").substr(16, 16 + 256 * 16) == ReadFile(psf).substr(16));
  // .hex: 16 rows always, the width in whole bytes.
  ASSERT_EQ(Run({"--convert", dir / "font.kdf", dir / "narrow.hex", "--size", "5x10"}), 0) << err;
  const std::string hex = ReadFile(dir / "narrow.hex");
  // Five dots still take one byte a row, and the 10 rows are filled up to 16 with blank ones: 32
  // digits, of which the corner dot makes the first two 80.
  EXPECT_EQ(hex.substr(0, hex.find('\n')), "0000:80" + std::string(30, '0'));
}

TEST_F(ConvertTest, DotsBeyondTheSizeAreRefusedNamingTheCodeUnlessCropped) {
  const fs::path psf = Write("wide.psf", Psf8x16(8));
  // Going through KDF drops the 8 x 16 size, so in the runs below --size alone sets the cell.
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
  // Seven dots still take a byte a row, so the glyph is found at the same place as in the source.
  // Its corner dot stays and the one in column 8 is gone.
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

TEST(ConvertOptionsTest, UsageNamesEveryConversionOption) {
  const std::string usage = UsageText();
  for (const char* name : {"--convert IN OUT", "--from FORMAT", "--to FORMAT", "--codepage",
                           "--crop", "--family NAME", "--scale N", "--size WxH"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace host
