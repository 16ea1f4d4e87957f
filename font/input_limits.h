// How much input the font readers take. Every real font of the field stays well below each cap
// (GNU Unifont, the largest, is about 57,000 glyphs of 16 x 16 dots in a .hex of 4 to 10 MB and
// a BDF of 9 to 20 MB); a file past one is refused, so no input can fill the memory, and the
// memory a conversion needs stays a small multiple of what the caps allow.
#pragma once

#include <cstddef>
#include <string>

namespace fenro {

// Bytes of a font file, and of what a gzip-packed one unpacks to.
inline constexpr std::size_t kLargestFontFile = std::size_t{64} << 20;
// Glyphs in one font: every assigned Unicode character (about 150,000) has room.
inline constexpr std::size_t kMostGlyphs = std::size_t{1} << 18;
// Characters the glyphs of one font name, in all (a Unicode table may give a glyph several).
inline constexpr std::size_t kMostCharacters = std::size_t{1} << 20;
// Dots of a glyph's width and of its height; the cell is 24 x 16, so a larger glyph could only
// ever be cropped to a tiny part of itself.
inline constexpr int kLargestGlyphSide = 512;
// Points, contours and references to other glyphs of one glyph's outline, each reference counted
// as often as it is made (an empty glyph referred to costs a load too), and levels of references
// (a composite of composites): the field's most complex glyphs have a few thousand points, a few
// dozen contours, about ten references and four levels.
inline constexpr long kMostOutlinePoints = 8192;
inline constexpr long kMostOutlineContours = 2048;
inline constexpr long kMostOutlineReferences = 1024;
inline constexpr int kDeepestReferences = 8;
// Faces of one font file: a TrueType collection, a FON with a face for each size.
inline constexpr long kMostFaces = 256;

// The caps as a message names them, after "larger than" or "more than".
inline std::string FontFileCapText() {
  return std::to_string(kLargestFontFile >> 20) + " MiB, the most a font file may be";
}
inline std::string GlyphCountCapText() {
  return std::to_string(kMostGlyphs) + " glyphs, the most a font may have";
}
inline std::string CharacterCountCapText() {
  return std::to_string(kMostCharacters) + " characters, the most a font's glyphs may name";
}
inline std::string GlyphSideCapText() {
  return std::to_string(kLargestGlyphSide) + " x " + std::to_string(kLargestGlyphSide) +
         " dots, the most a glyph may be";
}

inline std::string OutlinePointsCapText() {
  return std::to_string(kMostOutlinePoints) + " points, the most an outline may have";
}
inline std::string OutlineContoursCapText() {
  return std::to_string(kMostOutlineContours) + " contours, the most an outline may have";
}
inline std::string OutlineReferencesCapText() {
  return std::to_string(kMostOutlineReferences) + " references, the most an outline may have";
}
inline std::string ReferenceDepthCapText() {
  return std::to_string(kDeepestReferences) + " levels, the deepest an outline's references may go";
}
inline std::string FaceCountCapText() {
  return std::to_string(kMostFaces) + " faces, the most a font file may hold";
}

}  // namespace fenro
