#include "pc/dos_names.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace pc {
namespace {

constexpr std::string_view kDosSpecials = "!#$%&'()-@^_`{}~";

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool AllDosChars(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDosNameChar);
}

// A host name taken apart the VFAT way: base and extension in DOS characters, and whether the
// conversion lost anything besides the case of letters.
struct ShortBasis {
  std::string base;
  std::string ext;
  bool lossy = false;
};

// Appends the DOS form of text to out, one character at a time: letters upper-cased, spaces and
// dots dropped, anything else DOS does not allow as "_" (one for each UTF-8 sequence).
void AppendConverted(std::string_view text, std::string& out, bool& lossy) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      if (byte >= 0xC0) {
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
          ++i;
        }
      }
      out.push_back('_');
      lossy = true;
      continue;
    }
    const char c = Upper(static_cast<char>(byte));
    if (IsDosNameChar(c)) {
      out.push_back(c);
    } else if (c == ' ' || c == '.') {
      lossy = true;
    } else {
      out.push_back('_');
      lossy = true;
    }
  }
}

ShortBasis ConvertHostName(std::string_view host) {
  ShortBasis basis;
  const std::size_t start = std::min(host.find_first_not_of('.'), host.size());
  if (start > 0) basis.lossy = true;
  const std::size_t lastDot = host.rfind('.');
  if (lastDot == std::string_view::npos || lastDot < start) {
    AppendConverted(host.substr(start), basis.base, basis.lossy);
    return basis;
  }
  AppendConverted(host.substr(start, lastDot - start), basis.base, basis.lossy);
  AppendConverted(host.substr(lastDot + 1), basis.ext, basis.lossy);
  if (basis.ext.empty()) basis.lossy = true;  // "name." loses its dot
  return basis;
}

bool Fits(const ShortBasis& basis) {
  return !basis.base.empty() && basis.base.size() <= 8 && basis.ext.size() <= 3;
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
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kDosSpecials.find(c) != std::string_view::npos;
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

std::vector<std::string> AssignAliases(const std::vector<std::string>& hostNames) {
  const std::size_t count = hostNames.size();
  std::vector<ShortBasis> bases;
  bases.reserve(count);
  for (const std::string& host : hostNames) bases.push_back(ConvertHostName(host));

  std::vector<std::string> aliases(count);
  std::unordered_set<std::string> taken;
  taken.reserve(count * 2);

  // First claim: names that are DOS names already, but for their case. Second: names that fit
  // once converted. Within each, the lower host name wins a clash.
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantLossy = pass == 1;
    for (std::size_t i = 0; i < count; ++i) {
      if (bases[i].lossy != wantLossy || !Fits(bases[i])) continue;
      std::string name = Join(bases[i].base, bases[i].ext);
      if (taken.insert(name).second) aliases[i] = std::move(name);
    }
  }

  // The rest get a numeric tail. The next number to try is kept per base and extension, so a
  // folder of many similar long names costs one probe per name, not one per earlier name.
  std::unordered_map<std::string, int> nextNumber;
  for (std::size_t i = 0; i < count; ++i) {
    if (!aliases[i].empty()) continue;
    const std::string base6 = bases[i].base.substr(0, 6);
    const std::string ext = bases[i].ext.substr(0, 3);
    int& number = nextNumber.try_emplace(Join(base6, ext), 1).first->second;
    for (;; ++number) {
      const std::string tail = "~" + std::to_string(number);
      const std::size_t keep =
          std::min<std::size_t>(base6.size(), 8 - std::min<std::size_t>(tail.size(), 7));
      std::string name = Join(base6.substr(0, keep) + tail, ext);
      if (taken.insert(name).second) {
        aliases[i] = std::move(name);
        ++number;
        break;
      }
    }
  }
  return aliases;
}

}  // namespace pc
