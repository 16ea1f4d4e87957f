/*
 * Decides glyph by glyph what to hold of a font that is still being read. The first call of Keep
 * has Prepare fix the reading page and fill unclaimed_; later calls strike characters off that set
 * and mark positions taken, so the order of the glyphs decides which are kept.
 */
#include "host/convert/placeable_glyphs.h"

#include <algorithm>

namespace host {

void GlyphSpan::Add(const fenro::SourceGlyph& glyph) {
  ++glyphs;
  for (char32_t ch : glyph.characters) {
    low = std::min(low, ch);
    high = std::max(high, ch);
  }
}

GlyphSpan SpanOf(const fenro::SourceFont& source) {
  GlyphSpan span;
  for (const fenro::SourceGlyph& glyph : source.glyphs) span.Add(glyph);
  return span;
}

void PlaceableGlyphs::Prepare(const fenro::SourceFont& font) {
  prepared_ = true;
  unicode_ = font.unicode;
  charset_ = font.charset;
  reading_ = PageToReadIn(options_, font.unicode, font.charset);
  // As PlaceOnCells wants them: the page's characters for a font of characters, else the codes.
  const bool characters = font.unicode || reading_->NamesThroughCharset();
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    if (!characters) {
      unclaimed_.insert(static_cast<char32_t>(code));
    } else if (const auto ch = reading_->page.CharacterOf(byte)) {
      unclaimed_.insert(*ch);
    }
  }
}

bool PlaceableGlyphs::Keep(const fenro::SourceFont& font, const fenro::SourceGlyph& glyph) {
  if (!prepared_) {
    Prepare(font);
  } else if (font.unicode != unicode_ || font.charset != charset_) {
    // Never reset: from here on glyphs are only counted, even if the font returns to its first
    // naming.
    changed_ = true;
  }
  if (changed_) {
    ++span_.glyphs;
    return false;  // read again whole
  }
  const fenro::SourceGlyph* named = &glyph;
  fenro::SourceGlyph through;  // its characters and position only: the rows are not needed
  if (reading_->NamesThroughCharset()) {
    through.characters = glyph.characters;
    through.position = glyph.position;
    fenro::NameThrough(through, *reading_->charset);
    named = &through;
  }
  span_.Add(*named);
  bool keep = false;
  // erase stands first so that it runs for every character: a glyph naming two wanted ones claims
  // both, though the first alone would keep it.
  for (char32_t ch : named->characters) keep = unclaimed_.erase(ch) > 0 || keep;
  if (named->position >= 0 && named->position < fenro::kFontGlyphs) {
    bool& taken = positionTaken_[static_cast<std::size_t>(named->position)];
    keep = keep || !taken;
    taken = true;
  }
  if (keep) ++kept_;
  return keep;
}

}  // namespace host
