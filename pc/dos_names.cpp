#include "pc/dos_names.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "pc/fcb_name_index.h"

namespace pc {
namespace {

constexpr std::string_view kDosSpecials = "!#$%&'()-@^_`{}~";

// IsDosNameChar for every byte, as a table: conversion asks it of every character of every name.
constexpr std::array<bool, 256> kIsDosNameChar = [] {
  std::array<bool, 256> table{};
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c : kDosSpecials) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

constexpr char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// What each ASCII byte of a host name becomes in its DOS form: itself upper-cased when DOS allows
// it, 0 when it is dropped (space, dot), "_" otherwise; and whether that loses more than case.
struct ConvertedByte {
  char to = 0;
  bool lossy = false;
};
constexpr std::array<ConvertedByte, 128> kConverted = [] {
  std::array<ConvertedByte, 128> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    const char c = Upper(static_cast<char>(b));
    if (kIsDosNameChar[static_cast<unsigned char>(c)]) {
      table[b] = {c, false};
    } else if (c == ' ' || c == '.') {
      table[b] = {0, true};
    } else {
      table[b] = {'_', true};
    }
  }
  return table;
}();

bool AllDosChars(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDosNameChar);
}

// A host name taken apart the VFAT way: the first 8 characters of the converted base and the first
// 3 of the extension in FCB form, their sizes (one more than the field for a part that does not
// fit), and whether the conversion lost anything besides the case of letters. The converted text
// never holds a blank or a dot, so the blanks of the FCB form are padding.
struct ShortBasis {
  FcbName fcb;
  std::size_t baseSize = 0;
  std::size_t extSize = 0;
  bool lossy = false;
};

// Converts text to its DOS form one character at a time: letters upper-cased, spaces and dots
// dropped, anything else DOS does not allow as "_" (one for each UTF-8 sequence). The first width
// characters go to field; size counts them, up to width + 1: a field that overflows makes the name
// take a tail, whatever else it loses, so the rest of a long name is not looked at.
void Convert(std::string_view text, char* field, std::size_t width, std::size_t& size,
             bool& lossy) {
  const auto put = [&](char c) {
    if (size < width) field[size] = c;
    ++size;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      if (byte >= 0xC0) {
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
          ++i;
        }
      }
      put('_');
      lossy = true;
      if (size > width) return;
      continue;
    }
    const ConvertedByte converted = kConverted[byte];
    if (converted.to != 0) put(converted.to);
    lossy = lossy || converted.lossy;
    if (size > width) return;
  }
}

ShortBasis ConvertHostName(std::string_view host) {
  ShortBasis basis;
  basis.fcb.fill(' ');
  char* base = basis.fcb.data();
  char* ext = basis.fcb.data() + 8;
  const std::size_t start = std::min(host.find_first_not_of('.'), host.size());
  if (start > 0) basis.lossy = true;
  const std::size_t lastDot = host.rfind('.');
  if (lastDot == std::string_view::npos || lastDot < start) {
    Convert(host.substr(start), base, 8, basis.baseSize, basis.lossy);
    return basis;
  }
  Convert(host.substr(start, lastDot - start), base, 8, basis.baseSize, basis.lossy);
  Convert(host.substr(lastDot + 1), ext, 3, basis.extSize, basis.lossy);
  if (basis.extSize == 0) basis.lossy = true;  // "name." loses its dot
  return basis;
}

bool Fits(const ShortBasis& basis) {
  return basis.baseSize >= 1 && basis.baseSize <= 8 && basis.extSize <= 3;
}

// The alias base and extension of a name that needs a numeric tail, as one key: up to 6
// characters of the base and 3 of the extension, blank-padded, 7 bits each (they are ASCII).
uint64_t TailKey(const FcbName& basis) {
  uint64_t key = 0;
  for (std::size_t i : {0, 1, 2, 3, 4, 5, 8, 9, 10}) {
    key = key << 7 | static_cast<unsigned char>(basis[i]);
  }
  return key;
}

// The largest number a tail takes: "~999999" still leaves one character of the base, so a larger
// one would be shared by every base with the same extension.
constexpr uint32_t kMaxTailNumber = 999999;

// basis with its base replaced by up to 6 of its characters, "~" and number, cut to 8 characters.
FcbName WithTail(const FcbName& basis, uint32_t number) {
  char tail[16];
  std::size_t tailSize = sizeof tail;
  do {
    tail[--tailSize] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  tail[--tailSize] = '~';
  const char* tailStart = tail + tailSize;
  tailSize = sizeof tail - tailSize;
  std::size_t base6 = 0;
  while (base6 < 6 && basis[base6] != ' ') ++base6;
  const std::size_t keep = std::min<std::size_t>(base6, 8 - std::min<std::size_t>(tailSize, 7));
  FcbName name = basis;
  std::fill(name.begin() + static_cast<std::ptrdiff_t>(keep), name.begin() + 8, ' ');
  std::copy_n(tailStart, std::min<std::size_t>(tailSize, 8 - keep),
              name.begin() + static_cast<std::ptrdiff_t>(keep));
  return name;
}

// The same for every run and every build: FNV-1a, then mixed.
uint64_t StableHash(std::string_view text, uint64_t salt) {
  uint64_t h = 0xCBF29CE484222325ull ^ (salt * 0x9E3779B97F4A7C15ull);
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

// Once the numbers of a base run out, the alias takes its tail from a hash of the host name, as
// VFAT systems do: up to 2 characters of the base, "~" and base-36 digits (60 million forms for
// 2 characters, 78 billion with none). Each attempt draws another hash; after 16 attempts the
// base shrinks to one character, after 32 to none, so the forms never run out for any folder a
// 32-bit position can count.
FcbName WithHashTail(const FcbName& basis, std::string_view host, uint32_t attempt) {
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::size_t base = 0;
  while (base < 2 && basis[base] != ' ') ++base;
  if (attempt >= 16) base = std::min<std::size_t>(base, 1);
  if (attempt >= 32) base = 0;
  FcbName name = basis;
  std::fill(name.begin() + static_cast<std::ptrdiff_t>(base), name.begin() + 8, ' ');
  name[base] = '~';
  uint64_t h = StableHash(host, attempt);
  for (std::size_t i = base + 1; i < 8; ++i) {
    name[i] = kDigits[h % kDigits.size()];
    h /= kDigits.size();
  }
  return name;
}

std::string Join(std::string_view base, std::string_view ext) {
  std::string name(base);
  if (!ext.empty()) {
    name.push_back('.');
    name.append(ext);
  }
  return name;
}

}  // namespace

bool IsDosNameChar(char c) {
  return kIsDosNameChar[static_cast<unsigned char>(c)];
}

bool IsValidDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllDosChars(base)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= 3 && AllDosChars(ext);
}

bool NormalizeDosName(std::string_view component, std::string& name) {
  name.clear();
  for (char c : component) name.push_back(Upper(c));
  if (!name.empty() && name.back() == '.') name.pop_back();
  return IsValidDosName(name);
}

bool ToFcbPattern(std::string_view component, FcbName& pattern) {
  pattern.fill(' ');
  if (component.empty() || component.front() == '.') return false;
  if (component.back() == '.') component.remove_suffix(1);  // "NAME." is NAME
  if (std::count(component.begin(), component.end(), '.') > 1) return false;
  std::size_t field = 0;  // 0: name, at pattern[0..7]; 1: extension, at pattern[8..10]
  std::size_t used = 0;
  bool filled = false;  // a "*" has filled the field
  for (char raw : component) {
    if (raw == '.') {
      field = 1;
      used = 0;
      filled = false;
      continue;
    }
    const char c = Upper(raw);
    if (c != '*' && c != '?' && !IsDosNameChar(c)) return false;
    const std::size_t width = field == 0 ? 8 : 3;
    const std::size_t offset = field == 0 ? 0 : 8;
    if (filled || used >= width) continue;
    if (c == '*') {
      for (std::size_t i = used; i < width; ++i) pattern[offset + i] = '?';
      filled = true;
      continue;
    }
    pattern[offset + used++] = c;
  }
  return true;
}

FcbName ToFcbName(std::string_view dosName) {
  FcbName fcb;
  fcb.fill(' ');
  if (dosName == "." || dosName == "..") {
    std::copy(dosName.begin(), dosName.end(), fcb.begin());
    return fcb;
  }
  const std::size_t dot = dosName.find('.');
  const std::string_view base = dosName.substr(0, std::min<std::size_t>(dot, dosName.size()));
  std::copy_n(base.begin(), std::min<std::size_t>(base.size(), 8), fcb.begin());
  if (dot != std::string_view::npos) {
    const std::string_view ext = dosName.substr(dot + 1);
    std::copy_n(ext.begin(), std::min<std::size_t>(ext.size(), 3), fcb.begin() + 8);
  }
  return fcb;
}

std::string FromFcbName(const FcbName& fcb) {
  std::string_view base(fcb.data(), 8);
  std::string_view ext(fcb.data() + 8, 3);
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  ext = ext.substr(0, ext.find_last_not_of(' ') + 1);
  return Join(base, ext);
}

bool MatchesFcbPattern(const FcbName& pattern, const FcbName& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool AttributeAllowed(uint8_t attribute, uint8_t mask) {
  constexpr uint8_t kVolume = 0x08;
  constexpr uint8_t kExclusive = 0x02 | 0x04 | 0x08 | 0x10;
  if (mask == kVolume) return (attribute & kVolume) != 0;
  return (attribute & kExclusive & ~mask) == 0;
}

std::array<char, 3> AliasExtension(std::string_view host) {
  std::array<char, 3> ext = {' ', ' ', ' '};
  const std::size_t start = std::min(host.find_first_not_of('.'), host.size());
  const std::size_t lastDot = host.rfind('.');
  if (lastDot == std::string_view::npos || lastDot < start) return ext;
  std::size_t size = 0;
  bool lossy = false;
  Convert(host.substr(lastDot + 1), ext.data(), 3, size, lossy);
  return ext;
}

namespace {

// AliasFromForm for a name converted already.
FcbName AliasFromBasis(const FcbName& basis, std::string_view host, uint32_t form) {
  if (form == kOwnForm) return basis;
  if ((form & kHashTail) != 0) return WithHashTail(basis, host, form & ~kHashTail);
  return WithTail(basis, form);
}

}  // namespace

FcbName AliasFromForm(std::string_view host, uint32_t form) {
  return AliasFromBasis(ConvertHostName(host).fcb, host, form);
}

namespace {

// The claim each name makes first: its own upper-case form, its converted form, or none; or it
// holds its alias already, and keeps it.
enum : uint8_t { kKept, kExact, kFitsConverted, kTail };

// A name asked for settles the claims of this many more, so that a search going through a folder
// name by name sets up the work of a claim once per batch, not once per name.
constexpr std::size_t kSettleBatch = 4096;

FcbNameIndex::FcbAt FcbAtOf(const AliasTable& table) {
  return [&table](uint32_t at) { return AliasFromForm(table.probe.Name(at), table.forms[at]); };
}

bool Claim(const AliasTable& table, const FcbNameIndex::FcbAt& fcbAt, std::size_t i,
           const FcbName& alias, uint32_t form) {
  table.forms[i] = form;
  if (table.index.Insert(alias, static_cast<uint32_t>(i), fcbAt)) return true;
  table.forms[i] = kNoForm;
  return false;
}

}  // namespace

bool AliasAssigner::Start(const AliasTable& table, std::size_t count) {
  *this = AliasAssigner();
  if (!table.index.Reset(count)) return false;
  count_ = count;
  convertedDone_ = count == 0;
  table.forms.resize(count, kNoForm);
  claims_.assign(count, kKept);
  const FcbNameIndex::FcbAt fcbAt = FcbAtOf(table);
  for (std::size_t i = 0; i < count; ++i) {
    if (table.forms[i] == kNoForm) continue;
    table.index.Insert(AliasFromForm(table.names.Name(i), table.forms[i]), static_cast<uint32_t>(i),
                       fcbAt);
  }
  return true;
}

bool AliasAssigner::Finished() const {
  return exactDone_ == count_ && convertedDone_ && tailsDone_ == count_;
}

void AliasAssigner::Settle(const AliasTable& table, std::size_t i) {
  if (i >= count_ || table.forms[i] != kNoForm) return;
  if (exactDone_ <= i) {
    ClaimExact(table, std::min(count_, std::max(i + 1, exactDone_ + kSettleBatch)));
    if (table.forms[i] != kNoForm) return;
  }
  // The name fits only once converted, or takes a tail: every first claim comes before that.
  ClaimExact(table, count_);
  if (!convertedDone_) {
    ClaimConverted(table);
    if (table.forms[i] != kNoForm) return;
  }
  GiveTails(table, std::min(count_, std::max(i + 1, tailsDone_ + kSettleBatch)));
}

void AliasAssigner::Finish(const AliasTable& table) {
  ClaimExact(table, count_);
  ClaimConverted(table);
  GiveTails(table, count_);
  claims_ = {};
  nextNumber_ = {};
}

// First claim: names that are DOS names already, but for their case; the lower host name wins a
// clash.
void AliasAssigner::ClaimExact(const AliasTable& table, std::size_t through) {
  if (through <= exactDone_) return;
  const FcbNameIndex::FcbAt fcbAt = FcbAtOf(table);
  // The names are converted a few ahead of their claims, and the index slot each claim lands in
  // is fetched meanwhile: in a large folder nearly every claim misses the cache.
  constexpr std::size_t kAhead = 8;
  std::array<ShortBasis, kAhead> ahead;
  const auto convertAhead = [&](std::size_t j) {
    const ShortBasis& basis = ahead[j % kAhead] = ConvertHostName(table.names.Name(j));
    if (Fits(basis) && !basis.lossy) table.index.Prefetch(basis.fcb);
  };
  const std::size_t from = exactDone_;
  for (std::size_t j = from; j < std::min(from + kAhead, through); ++j) convertAhead(j);
  for (std::size_t i = from; i < through; ++i) {
    const ShortBasis basis = ahead[i % kAhead];
    if (i + kAhead < through) convertAhead(i + kAhead);
    if (table.forms[i] != kNoForm) continue;  // kept
    claims_[i] = !Fits(basis) ? kTail : basis.lossy ? kFitsConverted : kExact;
    if (claims_[i] == kExact && !Claim(table, fcbAt, i, basis.fcb, kOwnForm)) claims_[i] = kTail;
  }
  exactDone_ = through;
}

// Second claim, once every first one is made: names that fit once converted, in host-name order.
void AliasAssigner::ClaimConverted(const AliasTable& table) {
  if (convertedDone_) return;
  const FcbNameIndex::FcbAt fcbAt = FcbAtOf(table);
  for (std::size_t i = 0; i < count_; ++i) {
    if (claims_[i] != kFitsConverted) continue;
    if (!Claim(table, fcbAt, i, ConvertHostName(table.names.Name(i)).fcb, kOwnForm)) {
      claims_[i] = kTail;
    }
  }
  convertedDone_ = true;
}

// The rest get a numeric tail, the lowest number free, once every other claim is made. The next
// number to try is kept per base and extension, so a folder of many similar long names costs one
// probe per name, not one per earlier name; past the last number the tail is a hash, tried until
// it is free. Similar names come one after another, so the last base's number is kept at hand,
// and the slot the next name's likely alias lands in is fetched while this one is placed.
void AliasAssigner::GiveTails(const AliasTable& table, std::size_t through) {
  if (through <= tailsDone_) return;
  const FcbNameIndex::FcbAt fcbAt = FcbAtOf(table);
  uint64_t lastKey = 0;
  uint32_t* lastNumber = nullptr;
  FcbName predicted{};
  uint32_t predictedNumber = 0;  // 0: nothing worked out ahead
  const auto nextTail = [&](std::size_t from) {
    while (from < through && claims_[from] != kTail) ++from;
    return from;
  };
  std::size_t next = nextTail(tailsDone_);
  FcbName nextBasis{};
  if (next < through) nextBasis = ConvertHostName(table.names.Name(next)).fcb;
  while (next < through) {
    const std::size_t i = next;
    const FcbName basis = nextBasis;
    const uint64_t key = TailKey(basis);
    if (lastNumber == nullptr || key != lastKey) {
      lastKey = key;
      lastNumber = &nextNumber_.try_emplace(key, 1).first->second;
    }
    uint32_t& number = *lastNumber;
    // The alias fetched ahead for this name, if it was worked out for the number it tries first;
    // a tail depends only on the key, so it is this name's.
    const bool predictedHere = predictedNumber != 0 && predictedNumber == number;
    const FcbName predictedAlias = predicted;
    predictedNumber = 0;
    next = nextTail(i + 1);
    if (next < through) {
      nextBasis = ConvertHostName(table.names.Name(next)).fcb;
      if (TailKey(nextBasis) == key && number < kMaxTailNumber) {
        predicted = WithTail(nextBasis, number + 1);
        predictedNumber = number + 1;
        table.index.Prefetch(predicted);
      }
    }
    bool placed = false;
    for (bool first = true; number <= kMaxTailNumber && !placed; ++number, first = false) {
      placed = Claim(table, fcbAt, i,
                     first && predictedHere ? predictedAlias : WithTail(basis, number), number);
    }
    if (!placed) {
      const std::string host(table.probe.Name(i));  // the probe reader moves on in each claim
      for (uint32_t attempt = 0; !placed; ++attempt) {
        placed = Claim(table, fcbAt, i, WithHashTail(basis, host, attempt), kHashTail | attempt);
      }
    }
  }
  tailsDone_ = through;
}

bool AssignAliasForms(NameSource& names, NameSource& probe, std::size_t count,
                      std::vector<uint32_t>& forms, FcbNameIndex& index) {
  const AliasTable table{names, probe, forms, index};
  AliasAssigner assigner;
  if (!assigner.Start(table, count)) return false;
  assigner.Finish(table);
  return true;
}

std::vector<std::string> AssignAliases(const std::vector<std::string>& hostNames) {
  class Names : public NameSource {
   public:
    explicit Names(const std::vector<std::string>& names) : names_(names) {}
    std::string_view Name(std::size_t i) override { return names_[i]; }

   private:
    const std::vector<std::string>& names_;
  } names(hostNames);
  std::vector<uint32_t> forms;
  FcbNameIndex index;
  AssignAliasForms(names, names, hostNames.size(), forms, index);
  std::vector<std::string> aliases;
  aliases.reserve(hostNames.size());
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    aliases.push_back(FromFcbName(AliasFromForm(hostNames[i], forms[i])));
  }
  return aliases;
}

}  // namespace pc
