// A written PSF's Unicode table names each character once, under the code it is written under:
// a page whose control-code pictures are also characters of its own (CP850's pilcrow and section
// sign) gives them to its own codes only, so no reader has two glyphs for one character.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "font/psf.h"
#include "font/source_font.h"
#include "font_samples.h"
#include "host/codepage/code_page_by_name.h"

namespace fenro {
namespace {

TEST(PsfTable, EachCharacterIsNamedOnceUnderItsOwnCode) {
  std::vector<CodePage> pages = {Cp437Page(), NoCodePage()};
  for (const char* name : {"CP850", "KOI8-R"}) {
    std::string error;
    const std::optional<CodePage> page = host::CodePageByName(name, error);
    ASSERT_TRUE(page) << error;
    pages.push_back(*page);
  }
  int sharedPictures = 0;  // codes whose character another code is written under
  for (const CodePage& page : pages) {
    SCOPED_TRACE(page.name);
    const SourceFont source = ReadPsf(WritePsf2(RandomFont(2), &page));
    ASSERT_EQ(source.glyphs.size(), 256u);
    std::map<char32_t, int> codeOf;
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<uint8_t>(code);
      const std::vector<char32_t>& named = source.glyphs[byte].characters;
      if (page.NamesItsCharacter(byte)) {
        EXPECT_EQ(named, std::vector<char32_t>{*page.CharacterOf(byte)}) << "code " << code;
      } else {
        EXPECT_EQ(named, std::vector<char32_t>{}) << "code " << code;
        if (page.CharacterOf(byte)) ++sharedPictures;
      }
      for (char32_t ch : named) {
        const auto [at, added] = codeOf.emplace(ch, code);
        EXPECT_TRUE(added) << "U+" << std::hex << static_cast<uint32_t>(ch) << " named by codes "
                           << at->second << " and " << code;
      }
    }
  }
  EXPECT_GT(sharedPictures, 0) << "no page here shares a character between two codes";
}

}  // namespace
}  // namespace fenro
