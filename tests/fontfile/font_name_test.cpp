#include "fontfile/font_name.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(CompleteFontName, AddsTheDefaultExtensionOnlyWithoutADot) {
  const struct {
    const char* typed;
    const char* completed;
  } cases[] = {
      {"FONT", "FONT.KDF"},
      {"LONGFONTNAME", "LONGFONT.KDF"},
      {"MY.FNT", "MY.FNT"},
      {"A.B.C", "A.B.C"},
      {"NAME.", "NAME."},
      {"", ".KDF"},
      {"ROMAN.KDF", "ROMAN.KDF"},
      // Only the file part after the last backslash is completed and cut to eight characters.
      {"FONTS\\ROMAN", "FONTS\\ROMAN.KDF"},
      {"FONTS\\LONGFONTNAME", "FONTS\\LONGFONT.KDF"},
      {"OLD.V1\\ROMAN", "OLD.V1\\ROMAN.KDF"},
      {"FONTS\\..\\BOLD.KDF", "FONTS\\..\\BOLD.KDF"},
      {"FONTS\\", "FONTS\\.KDF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompleteFontName(c.typed), c.completed) << "typed: " << c.typed;
  }
}

TEST(JoinFontPath, PutsExactlyOneBackslashBetween) {
  EXPECT_EQ(JoinFontPath("C:\\", "FONT.KDF"), "C:\\FONT.KDF");
  EXPECT_EQ(JoinFontPath("C:\\FONTS", "FONT.KDF"), "C:\\FONTS\\FONT.KDF");
  EXPECT_EQ(JoinFontPath("C:\\FONTS\\OLD", "SUB\\FONT.KDF"), "C:\\FONTS\\OLD\\SUB\\FONT.KDF");
  // Not cut: the caller decides what to do with a path that does not fit.
  const std::string longName(250, 'N');
  EXPECT_EQ(JoinFontPath("C:\\", longName).size(), 253u);
}

}  // namespace
}  // namespace fenro
