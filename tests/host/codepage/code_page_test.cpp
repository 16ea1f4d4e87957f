// Code pages by name from iconv, and the text screen through them: the characters shown for the
// codes, and the codes typed characters give.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "font/bdf.h"
#include "font/font_samples.h"
#include "font/hex.h"
#include "font/otb.h"
#include "font/psf.h"
#include "font/ttf.h"
#include "host/codepage/code_page_by_name.h"
#include "host/codepage/screen_characters.h"
#include "host/convert/codes_left_out.h"
#include "host/convert/freetype_font.h"

namespace host {
namespace {

fenro::CodePage Page(const std::string& name) {
  std::string error;
  std::optional<fenro::CodePage> page = CodePageByName(name, error);
  EXPECT_TRUE(page.has_value()) << name << ": " << error;
  return page ? *page : fenro::NoCodePage();
}

TEST(Cp437, PicturesOfControlCodesAndGraphics) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U'\u0000'}, {0x01, U'\u263A'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xC3, U'\u251C'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, picture] : cases) {
    EXPECT_EQ(ScreenCharacter(fenro::Cp437Page(), code), picture) << "code " << int(code);
  }
}

TEST(Cp437, EveryTypableCodeComesBackFromItsPicture) {
  for (int code = 0x20; code <= 0xFF; ++code) {
    const auto back = TypedCode(fenro::Cp437Page(),
                                ScreenCharacter(fenro::Cp437Page(), static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
}

TEST(Cp437, PicturesOfControlCodesAndForeignCharactersAreNotTyped) {
  for (char32_t ch : {U'\u263A', U'\u25BC', U'\u20AC', U'\u4E2D', U'\U0001F600', U'\u0000'}) {
    EXPECT_FALSE(TypedCode(fenro::Cp437Page(), ch).has_value()) << "U+" << std::hex << uint32_t(ch);
  }
}

// Known code points of each page, as the code page's own chart has them.
TEST(CodePageByName, TablesFromIconv) {
  struct Case {
    const char* name;
    uint8_t code;
    char32_t ch;
  };
  const Case cases[] = {
      {"CP866", 0x80, U'\u0410'},      {"CP866", 0xE0, U'\u0440'},
      {"IBM866", 0xF0, U'\u0401'},     {"KOI8-R", 0xC1, U'\u0430'},
      {"koi8-r", 0xE1, U'\u0410'},     {"KOI8-U", 0xA4, U'\u0454'},
      {"CP437", 0x01, U'\u263A'},      {"cp437", 0x9B, U'\u00A2'},
      {"ISO-8859-2", 0xA1, U'\u0104'}, {"iso-8859-2", 0x41, U'A'},
      {"CP852", 0xA5, U'\u0105'},      {"CP850", 0xD5, U'\u0131'},
      {"ISO-8859-5", 0xB0, U'\u0410'}, {"CP1251", 0xC0, U'\u0410'},
      {"CP1252", 0x80, U'\u20AC'},     {"ISO-8859-7", 0xC1, U'\u0391'},
      {"CP869", 0xA4, U'\u0391'},      {"ISO-8859-16", 0xA4, U'\u20AC'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Page(c.name).CharacterOf(c.code), c.ch) << c.name << " code " << int(c.code);
  }
}

// DOS shows pictures at 01h-1Fh and 7Fh whatever the page; an ISO or Windows page has no
// characters there, nor at its C1 codes, nor at a code it leaves undefined.
TEST(CodePageByName, PicturesOnlyForTheDosPages) {
  for (const char* dos : {"CP437", "CP850", "CP852", "IBM866", "CP869", "437", "CSIBM866"}) {
    const fenro::CodePage page = Page(dos);
    EXPECT_TRUE(page.oem) << dos;
    EXPECT_EQ(page.CharacterOf(0x01), U'\u263A') << dos;
    EXPECT_EQ(page.CharacterOf(0x7F), U'\u2302') << dos;
  }
  for (const char* other : {"ISO-8859-2", "KOI8-R", "CP1251", "CP1252"}) {
    const fenro::CodePage page = Page(other);
    EXPECT_FALSE(page.oem) << other;
    EXPECT_TRUE(page.unicode) << other;
    for (uint8_t code : {0x00, 0x01, 0x1F, 0x7F}) {
      EXPECT_FALSE(page.CharacterOf(code).has_value()) << other << " code " << int(code);
    }
  }
  EXPECT_FALSE(Page("ISO-8859-2").CharacterOf(0x85).has_value());  // a C1 control
  EXPECT_FALSE(Page("CP1252").CharacterOf(0x81).has_value());      // undefined
  EXPECT_EQ(Page("KOI8-R").CharacterOf(0x80), U'\u2500');          // box drawing, not C1
  // CP437 by any name is the built-in table, iconv's characters with the pictures.
  EXPECT_EQ(Page("IBM437"), fenro::Cp437Page());
  fenro::CodePage fromIconv = Page("CSPC8CODEPAGE437");
  fromIconv.name = "CP437";
  EXPECT_EQ(fromIconv, fenro::Cp437Page());
}

// The table of the codes the characters are written under is the search's answer for every
// code: pages whose pictures repeat a character of their own (CP850's F4h and F5h), pages with
// codes without a character, and "none".
TEST(CodePageByName, TheCodesOfTheirCharactersAreThoseCodeOfFinds) {
  std::vector<fenro::CodePage> pages = {fenro::Cp437Page(), fenro::NoCodePage()};
  for (const char* name : {"CP850", "IBM866", "KOI8-R", "ISO-8859-2", "CP1252"})
    pages.push_back(Page(name));
  fenro::CodePage twice = fenro::Cp437Page();  // one character at two codes, neither a picture
  twice.characters[0xB0] = twice.characters[0x41];
  twice.characters[0xB1] = fenro::CodePage::kNoCharacter;
  pages.push_back(twice);
  for (const fenro::CodePage& page : pages) {
    const auto writtenUnder = fenro::CodesOfTheirCharacters(page);
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<uint8_t>(code);
      const std::optional<char32_t> ch = page.CharacterOf(byte);
      EXPECT_EQ(writtenUnder[byte], ch ? page.CodeOf(*ch) : std::nullopt)
          << page.name << " code " << code;
    }
  }
  EXPECT_EQ(fenro::CodesOfTheirCharacters(Page("CP850"))[0x14], 0xF4);
}

TEST(CodePageByName, OnlyOneByteCodePagesAreTaken) {
  const std::pair<const char*, const char*> cases[] = {
      {"UTF-8", "option --codepage takes a code page of one byte a character; UTF-8 is not one"},
      {"utf-16", "option --codepage takes a code page of one byte a character; utf-16 is not one"},
      {"SHIFT_JIS",
       "option --codepage takes a code page of one byte a character; SHIFT_JIS is not one"},
      {"CP999",
       "option --codepage takes a code page iconv knows (such as CP850, CP866, KOI8-R, "
       "ISO-8859-2, CP1251) or none, not 'CP999'"},
      {"KOI8-R//TRANSLIT",
       "option --codepage takes a code page iconv knows (such as CP850, CP866, "
       "KOI8-R, ISO-8859-2, CP1251) or none, not 'KOI8-R//TRANSLIT'"},
  };
  for (const auto& [name, message] : cases) {
    std::string error;
    EXPECT_FALSE(CodePageByName(name, error).has_value()) << name;
    EXPECT_EQ(error, message);
  }
  std::string error;
  EXPECT_EQ(CodePageByName("NONE", error), fenro::NoCodePage());
}

TEST(ScreenCharacters, TheScreenThroughAnotherPage) {
  const fenro::CodePage cp866 = Page("CP866");
  EXPECT_EQ(ScreenCharacter(cp866, 0x80), U'\u0410');
  EXPECT_EQ(ScreenCharacter(cp866, 0x18), U'\u2191');  // the arrow picture, as DOS shows it
  EXPECT_EQ(TypedCode(cp866, U'\u0416'), 0x86);        // Cyrillic Zhe
  EXPECT_FALSE(TypedCode(cp866, U'\u00C7').has_value());
  // An ISO page keeps the pictures on the screen where it has no characters, so the program's
  // arrows and marks still show; its C1 codes show blank.
  const fenro::CodePage latin2 = Page("ISO-8859-2");
  EXPECT_EQ(ScreenCharacter(latin2, 0x1A), U'\u2192');
  EXPECT_EQ(ScreenCharacter(latin2, 0x85), U'\0');
  EXPECT_EQ(ScreenCharacter(latin2, 0xA1), U'\u0104');
  EXPECT_EQ(TypedCode(latin2, U'\u0104'), 0xA1);
  // "none" names no characters: the screen stays in code page 437.
  EXPECT_EQ(ScreenCharacter(fenro::NoCodePage(), 0x80), U'\u00C7');
  EXPECT_EQ(TypedCode(fenro::NoCodePage(), U'\u00C7'), 0x80);
}

// Every name `iconv -l` lists.
std::vector<std::string> IconvNames() {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> list(popen("iconv -l", "r"), &pclose);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while (list && (got = std::fread(buffer, 1, sizeof buffer, list.get())) > 0)
    text.append(buffer, got);
  for (char& ch : text) {
    if (ch == ',') ch = ' ';
  }
  std::vector<std::string> names;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    while (!word.empty() && word.back() == '/') word.pop_back();
    if (!word.empty()) names.push_back(word);
  }
  return names;
}

// A KDF written and read back under one page, for every one-byte page iconv knows (each table
// once, whatever its names): PSF and BDF give back the same 12288 bytes; .hex, TrueType and
// OpenType bitmap give back all but the codes the left-out line names, exactly those. No glyph
// written falls on no code.
TEST(CodePageByName, EveryOneBytePageRoundTripsOrSaysWhatItLeftOut) {
  const std::vector<std::string> names = IconvNames();
  ASSERT_GT(names.size(), 100u);
  std::map<std::pair<std::array<char32_t, 256>, bool>, fenro::CodePage> pages;
  for (const std::string& name : names) {
    std::string error;
    std::optional<fenro::CodePage> page = CodePageByName(name, error);
    if (page) pages.emplace(std::make_pair(page->characters, page->oem), std::move(*page));
  }
  const fenro::Font font = fenro::RandomFont(21);
  using Reader = std::function<fenro::SourceFont(const fenro::CodePage&)>;
  const std::vector<std::pair<std::string, Reader>> formats = {
      {"psf",
       [&](const fenro::CodePage& page) { return fenro::ReadPsf(fenro::WritePsf2(font, &page)); }},
      {"bdf",
       [&](const fenro::CodePage& page) {
         return fenro::ReadBdf(fenro::WriteBdf(font, page, "Fenro"));
       }},
      {"hex",
       [&](const fenro::CodePage& page) { return fenro::ReadHex(fenro::WriteHex(font, page)); }},
      {"ttf",
       [&](const fenro::CodePage& page) {
         return ReadWithFreeType(fenro::WriteTtf(font, page, "Fenro", fenro::kWholeCell),
                                 std::nullopt, page);
       }},
      {"otb",
       [&](const fenro::CodePage& page) {
         return ReadWithFreeType(fenro::WriteOtb(font, page, "Fenro", fenro::kWholeCell),
                                 std::nullopt, page);
       }},
  };
  int whole = 0;
  int said = 0;
  int neither = 0;
  for (const auto& [table, page] : pages) {
    const std::string& name = page.name;
    const std::vector<uint8_t> leftOut = CodesLeftOut(font, page);
    bool right = true;
    for (const auto& [format, read] : formats) {
      const fenro::PlacedFont placed = fenro::PlaceOnCells(read(page), page, false);
      std::vector<uint8_t> changed;
      for (int code = 0; code < fenro::kFontGlyphs; ++code) {
        if (placed.font[static_cast<std::size_t>(code)] != font[static_cast<std::size_t>(code)]) {
          changed.push_back(static_cast<uint8_t>(code));
        }
      }
      const bool byPlace = format == "psf" || format == "bdf";
      const std::vector<uint8_t> expected = byPlace ? std::vector<uint8_t>{} : leftOut;
      if (changed != expected || placed.unplaced != 0) {
        right = false;
        ADD_FAILURE() << name << " through " << format << ": changed " << CodesText(changed)
                      << ", said " << CodesText(expected) << ", " << placed.unplaced
                      << " glyphs on no code";
      }
    }
    if (!right) {
      ++neither;
    } else if (leftOut.empty()) {
      ++whole;
    } else {
      ++said;
    }
  }
  std::cout << names.size() << " names, " << pages.size() << " one-byte pages: " << whole
            << " round-trip whole, " << said << " say what they left out, " << neither
            << " do neither\n";
  EXPECT_EQ(neither, 0);
}

}  // namespace
}  // namespace host
