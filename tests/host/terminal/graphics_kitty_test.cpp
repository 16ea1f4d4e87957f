/*
 * Checks a kitty graphics encoder by reading its output back as a terminal would, rather than by
 * comparing whole byte strings. Commands turns the bytes into parsed commands, and FromBase64 with
 * DecodePng or DecodeFrame turns their joined payloads back into a Picture that must equal the one
 * sent. For edits of a shown image, ApplyPatches replays the patches on a copy of the earlier
 * picture. The encoder keeps the id of the shown image between calls, so the tests that edit,
 * replace or delete first call Show with an empty previous picture.
 */
#include "host/terminal/kitty_encoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "graphics_test_support.h"

namespace host {
namespace {

using testing::AddBlock;
using testing::SamplePicture;

// One graphics command: its control keys and its payload.
struct KittyCommand {
  std::map<std::string, std::string> keys;
  // Still base64, and only this command's share: when a transfer is chunked, the payloads are
  // joined before decoding.
  std::string payload;
};

// Splits the encoder's output into graphics commands; fails on bytes outside them other than
// cursor save, restore and positioning.
std::vector<KittyCommand> Commands(const std::string& bytes, std::string& cursor) {
  std::vector<KittyCommand> commands;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.compare(at, 3, "\x1b_G") == 0) {
      std::size_t end = bytes.find("\x1b\\", at);
      EXPECT_NE(end, std::string::npos);
      std::string body = bytes.substr(at + 3, end - at - 3);
      std::size_t semicolon = body.find(';');
      KittyCommand command;
      std::string control = body.substr(0, semicolon);
      if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
      // The bound is <= because the last pair has no comma after it. With "a=T,q=2" (7 characters)
      // the first pass ends at the comma at 3 and sets k to 4; the second finds none, takes 7 as
      // the end and sets k to 8, which stops the loop. A pair without '=' is stored with itself as
      // its value, since npos + 1 wraps to 0.
      for (std::size_t k = 0; k <= control.size();) {
        std::size_t comma = control.find(',', k);
        if (comma == std::string::npos) comma = control.size();
        std::string pair = control.substr(k, comma - k);
        std::size_t equals = pair.find('=');
        command.keys[pair.substr(0, equals)] = pair.substr(equals + 1);
        k = comma + 1;
      }
      commands.push_back(command);
      at = end + 2;
    } else if (bytes.compare(at, 2, "\x1b[") == 0) {
      std::size_t end = bytes.find('H', at);
      // Each positioning sequence overwrites the one before, so the caller sees the last; with
      // none in the bytes, the caller's string stays as it was.
      cursor = bytes.substr(at, end + 1 - at);
      at = end + 1;
    } else if (bytes.compare(at, 2,
                             "\x1b"
                             "7") == 0 ||
               bytes.compare(at, 2,
                             "\x1b"
                             "8") == 0) {
      at += 2;
    } else {
      ADD_FAILURE() << "unexpected byte at " << at;
      break;
    }
  }
  return commands;
}

std::vector<uint8_t> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t value = 0;
  int bits = 0;
  for (char ch : text) {
    int digit;
    if (ch >= 'A' && ch <= 'Z')
      digit = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      digit = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      digit = ch - '0' + 52;
    else if (ch == '+')
      digit = 62;
    else if (ch == '/')
      digit = 63;
    else
      break;  // padding
    // Bits already written out stay in the upper part of value and fall off the top as it shifts;
    // the cast to uint8_t below drops them. For "TWE=", T and W (19, 22) give 1238 with 12 bits
    // held, and 1238 >> 4 is 77, 'M'. E (4) makes 79236 with 10 bits held, and its low byte after
    // >> 2 is 97, 'a'. The '=' ends the loop and the two spare bits are dropped.
    value = (value << 6) | static_cast<uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(value >> bits));
    }
  }
  return out;
}

// The PNG decoded with libpng's reader into a picture of dark and lit dots.
Picture DecodePng(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  // Set between the two read calls: libpng fills in the header's own format first, and this asks
  // for conversion to three bytes per pixel. PNG_IMAGE_SIZE depends on it, so the buffer must be
  // sized afterwards.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Picture picture(static_cast<int>(image.width), static_cast<int>(image.height), Rgb{});
  for (std::size_t i = 0; i < picture.dots.size(); ++i) {
    Rgb pixel{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    // Black is a dark dot and anything else is lit, so the lit colour comes from the pixels
    // themselves. A picture with no lit dot keeps black as its lit colour.
    if (!(pixel == Rgb{})) {
      picture.dots[i] = 1;
      picture.lit = pixel;
    }
  }
  return picture;
}

TEST(KittyEncoderTest, PictureDecodesBackFromTheChunks) {
  for (Picture picture :
       {SamplePicture(640, 200, CgaColour(14)), SamplePicture(720, 348, kHerculesLit)}) {
    KittyEncoder encoder;
    std::string cursor;
    auto commands = Commands(encoder.Show(picture, Picture(), KittyGeometry{3, 2, 80, 25}), cursor);
    ASSERT_FALSE(commands.empty());
    // The geometry counts from 0 and the terminal from 1, row first: column 3, row 2 becomes
    // "3;4".
    EXPECT_EQ(cursor, "\x1b[3;4H");
    const auto& first = commands.front().keys;
    EXPECT_EQ(first.at("a"), "T");
    EXPECT_EQ(first.at("f"), "100") << "a 1-bit PNG is far shorter than RGB";
    EXPECT_EQ(first.at("s"), std::to_string(picture.width));
    EXPECT_EQ(first.at("v"), std::to_string(picture.height));
    EXPECT_EQ(first.at("c"), "80");
    EXPECT_EQ(first.at("r"), "25");
    EXPECT_EQ(first.at("C"), "1");
    std::string payload;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      EXPECT_EQ(commands[i].keys.at("q"), "2");
      // m=1 announces that more chunks follow, so only the last may carry 0.
      EXPECT_EQ(commands[i].keys.at("m"), i + 1 == commands.size() ? "0" : "1") << "chunk " << i;
      EXPECT_LE(commands[i].payload.size(), kKittyChunkBytes);
      // Whole base64 groups in each chunk, so that no group is cut between two commands.
      EXPECT_EQ(commands[i].payload.size() % 4, 0u);
      payload += commands[i].payload;
    }
    EXPECT_EQ(DecodePng(FromBase64(payload)), picture);
  }
}

TEST(KittyEncoderTest, LargePayloadsAreSplitIntoFullChunks) {
  Picture noisy(640, 200, CgaColour(4));
  uint32_t state = 2463534242u;  // xorshift: dots that do not compress
  for (uint8_t& dot : noisy.dots) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    dot = state & 1;
  }
  KittyEncoder encoder;
  std::string cursor;
  auto commands = Commands(encoder.Show(noisy, Picture(), KittyGeometry{}), cursor);
  ASSERT_GT(commands.size(), 2u);
  // The last chunk is left out because it holds the remainder and may be shorter.
  for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
    EXPECT_EQ(commands[i].payload.size(), kKittyChunkBytes);
  }
  std::string payload;
  for (const auto& command : commands) payload += command.payload;
  EXPECT_EQ(DecodePng(FromBase64(payload)), noisy);
}

// A frame's data in the form its keys name: PNG (f=100), or RGB (f=24), perhaps compressed with
// zlib (o=z).
Picture DecodeFrame(const std::map<std::string, std::string>& keys, std::vector<uint8_t> data,
                    Rgb lit) {
  if (keys.at("f") == "100") return DecodePng(data);
  EXPECT_EQ(keys.at("f"), "24");
  const int width = std::stoi(keys.at("s")), height = std::stoi(keys.at("v"));
  if (keys.count("o")) {
    EXPECT_EQ(keys.at("o"), "z");
    // uncompress reads size as the room in the buffer and writes back the bytes produced, so the
    // check after it catches data too short for width x height dots.
    uLongf size = static_cast<uLongf>(width) * height * 3;
    std::vector<uint8_t> rgb(size);
    EXPECT_EQ(uncompress(rgb.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    EXPECT_EQ(size, rgb.size());
    data = rgb;
  }
  Picture picture(width, height, lit);
  for (std::size_t i = 0; i < picture.dots.size() && i * 3 + 2 < data.size(); ++i) {
    const Rgb pixel{data[i * 3], data[i * 3 + 1], data[i * 3 + 2]};
    // An RGB frame may hold just two colours, black and the shown picture's lit colour; a third
    // would otherwise pass as a dark dot.
    EXPECT_TRUE(pixel == Rgb{} || pixel == lit);
    picture.dots[i] = pixel == lit ? 1 : 0;
  }
  return picture;
}

// What a kitty terminal does with frame edits of the shown image: each patch's decoded dots
// replace those under it.
void ApplyPatches(const std::vector<KittyCommand>& commands, Picture& shown) {
  std::string payload;
  std::map<std::string, std::string> frame;  // the keys of the patch being read
  for (const KittyCommand& command : commands) {
    // A command without an "a" key is let through as a continuation of the patch being read; other
    // actions, such as the closing a=a, carry no dots.
    if (command.keys.count("a") && command.keys.at("a") != "f") continue;
    // Only the command that opens a patch has a position, so its keys are kept for the chunks that
    // follow it.
    if (command.keys.count("x")) frame = command.keys;
    payload += command.payload;
    if (command.keys.at("m") != "0") continue;
    Picture patch = DecodeFrame(frame, FromBase64(payload), shown.lit);
    payload.clear();
    const int x = std::stoi(frame.at("x")), y = std::stoi(frame.at("y"));
    // A fatal assertion can stand only in a function returning void, which is why the result goes
    // into shown. It ends this function alone; the calling test runs on with the patches applied
    // so far.
    ASSERT_EQ(patch.width, std::stoi(frame.at("s")));
    ASSERT_EQ(patch.height, std::stoi(frame.at("v")));
    for (int py = 0; py < patch.height; ++py) {
      for (int px = 0; px < patch.width; ++px) shown.SetDot(x + px, y + py, patch.Dot(px, py));
    }
  }
}

TEST(KittyEncoderTest, NewDotsEditTheShownFrameWhereTheyChanged) {
  KittyEncoder encoder;
  Picture before = SamplePicture(640, 200, CgaColour(2));
  Picture after = before;
  AddBlock(after, 49, 34);
  AddBlock(after, 600, 180);  // far from the first: a patch of its own
  for (int x = 100; x < 124; ++x) after.SetDot(x, 50, false);  // dots cleared, as after a redraw
  std::string cursor;

  // Puts the image up and gives it its id; without it the encoder would have no frame to edit.
  auto first = Commands(encoder.Show(before, Picture(), KittyGeometry{}), cursor);
  const std::string id = first.front().keys.at("i");
  EXPECT_EQ(encoder.Show(before, before, KittyGeometry{}), "") << "nothing changed";

  const std::string bytes = encoder.Show(after, before, KittyGeometry{});
  auto second = Commands(bytes, cursor);
  ASSERT_GE(second.size(), 3u);
  int patches = 0;
  for (const KittyCommand& command : second) {
    if (!command.keys.count("a") || command.keys.at("a") != "f") continue;
    ++patches;
    EXPECT_EQ(command.keys.at("i"), id);
    EXPECT_EQ(command.keys.at("r"), "1") << "the root frame is edited";
    EXPECT_EQ(command.keys.at("X"), "1") << "patch pixels replace, not blend";
  }
  // Three places were touched but two patches are expected, so the cleared run must not cost a
  // patch of its own.
  EXPECT_EQ(patches, 2);
  EXPECT_EQ(second.back().keys.at("a"), "a");
  EXPECT_EQ(second.back().keys.at("c"), "1");
  EXPECT_EQ(second.back().keys.at("i"), id);
  Picture shown = before;
  ApplyPatches(second, shown);
  // Equality shows both that the patches cover every changed dot and that they leave the dots
  // around them right.
  EXPECT_EQ(shown, after);
  EXPECT_EQ(encoder.ShownId(), std::stoi(id));
  EXPECT_LT(bytes.size(), 400u) << "two glyph-sized patches, compressed";
}

TEST(KittyEncoderTest, NewColourOrRedrawPutsUpANewImageAndDeletesTheOld) {
  KittyEncoder encoder;
  Picture before = SamplePicture(640, 200, CgaColour(2));
  Picture other = before;
  other.lit = CgaColour(4);
  std::string cursor;

  auto first = Commands(encoder.Show(before, Picture(), KittyGeometry{}), cursor);
  std::string firstId = first.front().keys.at("i");
  // The first pass differs from what is shown in colour only. The second passes an empty previous
  // picture, which forces a full redraw although the picture itself is the same.
  for (const Picture& previous : {before, Picture()}) {  // a colour change; a redraw
    auto second = Commands(encoder.Show(other, previous, KittyGeometry{}), cursor);
    std::string secondId = second.front().keys.at("i");
    EXPECT_EQ(second.front().keys.at("a"), "T");
    EXPECT_NE(secondId, firstId);
    const auto& deletion = second.back().keys;
    EXPECT_EQ(deletion.at("a"), "d");
    EXPECT_EQ(deletion.at("d"), "I");
    EXPECT_EQ(deletion.at("i"), firstId) << "the old image goes after the new one is up";
    firstId = secondId;
  }
  // Three images have gone up by now, each with an id unlike the one it replaced, yet the third
  // has 7201 again.
  EXPECT_EQ(std::to_string(encoder.ShownId()), "7201") << "ids are reused";

  auto leave = Commands(encoder.Leave(), cursor);
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0].keys.at("a"), "d");
  EXPECT_EQ(leave[0].keys.at("i"), firstId);
  // Leaving twice is harmless: with no image shown there is nothing to delete, so no bytes are
  // sent.
  EXPECT_EQ(encoder.Leave(), "");
  EXPECT_EQ(encoder.ShownId(), 0);
}

TEST(KittyEncoderTest, TextDisplayDeletesThePicture) {
  KittyEncoder encoder;
  Picture picture = SamplePicture(640, 200, CgaColour(2));
  encoder.Show(picture, Picture(), KittyGeometry{});
  // Read before the next Show, which takes the image down.
  int shown = encoder.ShownId();
  std::string cursor;
  auto commands = Commands(encoder.Show(Picture(), picture, KittyGeometry{}), cursor);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys.at("a"), "d");
  EXPECT_EQ(commands[0].keys.at("i"), std::to_string(shown));
}

TEST(KittyEncoderTest, Base64PadsTheLastGroup) {
  EXPECT_EQ(Base64({}), "");
  EXPECT_EQ(Base64({'M'}), "TQ==");
  EXPECT_EQ(Base64({'M', 'a'}), "TWE=");
  EXPECT_EQ(Base64({'M', 'a', 'n'}), "TWFu");
  // The first three bytes fill one group, with values 63, 63, 59 and 61, giving "//79"; the lone
  // zero byte starts a new group and needs two pad characters.
  EXPECT_EQ(Base64({0xFF, 0xFE, 0xFD, 0x00}), "//79AA==");
}

TEST(KittyEncoderTest, RgbFormIsThreeBytesPerDot) {
  Picture picture(2, 1, Rgb{1, 2, 3});
  picture.SetDot(1, 0, true);
  // Dot 0 is dark and gives black whatever the lit colour; dot 1 gives the lit colour in red,
  // green, blue order.
  EXPECT_EQ(EncodeRgb(picture), (std::vector<uint8_t>{0, 0, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace host
