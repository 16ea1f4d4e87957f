// DOS names: the 8.3 form, the 11-character FCB form that find patterns and directory entries are
// compared in, the wildcard match, the attribute mask of a search, and the short names (aliases)
// that host names are shown under. Pure functions: no host calls.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

// 8 characters of name and 3 of extension, blank-padded, upper case; "?" is a wildcard in a
// pattern.
using FcbName = std::array<char, 11>;

// True for a character DOS allows in a file name (upper-case letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~). Lower-case letters are not: names are upper-cased first.
bool IsDosNameChar(char c);

// True for an upper-case 8.3 name: 1 to 8 name characters, optionally a dot and 1 to 3 extension
// characters, all of them IsDosNameChar. "." and ".." are not names.
bool IsValidDosName(std::string_view name);

// A path component as a program writes it, upper-cased and with one trailing dot dropped ("name."
// is NAME). Returns false when the result is not a valid 8.3 name; nothing is cut.
bool NormalizeDosName(std::string_view component, std::string& name);

// The FCB form of the last component of a find pattern: "*" fills the rest of its field with "?"
// and what follows it in that field is dropped; "." starts the extension; longer fields are cut.
// Returns false for a malformed component: empty, starting with a dot, more than one dot, or a
// character DOS does not allow in a name.
bool ToFcbPattern(std::string_view component, FcbName& pattern);

// The FCB form of a valid DOS name, or of "." and "..".
FcbName ToFcbName(std::string_view dosName);

// "NAME.EXT" (no dot without an extension) from the FCB form.
std::string FromFcbName(const FcbName& fcb);

// "?" in the pattern matches any character, blank padding included.
bool MatchesFcbPattern(const FcbName& pattern, const FcbName& name);

// Whether a search with this attribute mask returns an entry with this attribute: 01h and 20h are
// ignored; the entry is rejected when it has any of 02h, 04h, 08h, 10h that the mask lacks. A mask
// of exactly 08h asks for the volume label alone, so no file or directory matches it.
bool AttributeAllowed(uint8_t attribute, uint8_t mask);

// The DOS names of the entries of one folder, parallel to hostNames, which must be in ascending
// byte order (the order the aliases are given in, so they do not depend on the order the host
// lists the folder in). A name that is a valid 8.3 name once upper-cased keeps that form; the next
// claim goes to a name that fits 8.3 after the VFAT conversion (spaces and all dots but the last
// dropped, [ ] ; , + = and other characters DOS does not allow replaced by "_", one "_" for each
// non-ASCII character); every other name, and every name whose form is already taken, gets up to
// 6 characters of the converted name, "~" and the lowest free number, and up to 3 of the
// extension. Past ~999999 the tail is drawn from a hash of the host name and checked for clashes,
// so any number of names gets aliases in bounded time. Clash checks use hash sets: the cost is
// linear in the number of names.
std::vector<std::string> AssignAliases(const std::vector<std::string>& hostNames);

class FcbNameIndex;

// The alias of a host name, told by what it adds to the name's converted form: kOwnForm (nothing:
// the converted form is the alias), a tail number 1..999999, or kHashTail and the attempt that
// found a free hash tail. A folder keeps this for each name instead of the alias's 11 characters.
inline constexpr uint32_t kOwnForm = 0;
inline constexpr uint32_t kHashTail = 0x01000000;
inline constexpr uint32_t kNoForm = UINT32_MAX;  // none given yet
FcbName AliasFromForm(std::string_view host, uint32_t form);

// The extension field of every alias host may get (3 characters, blank-padded): its converted
// extension, which no tail changes. Cheaper than the whole alias, to rule names out by.
std::array<char, 3> AliasExtension(std::string_view host);

// The names of a folder by position.
class NameSource {
 public:
  virtual ~NameSource() = default;
  // Lasts until the next call.
  virtual std::string_view Name(std::size_t i) = 0;
};

// What an assignment of aliases reads and fills: the names of a folder, in ascending byte order,
// read in order from names and where a clash check asks from probe; the form of each name, kNoForm
// for a name to be given one; the index of the aliases given, to look names up by.
struct AliasTable {
  NameSource& names;
  NameSource& probe;
  std::vector<uint32_t>& forms;
  FcbNameIndex& index;
};

// AssignAliases for names that are not kept as strings, and keeping what names had before, done
// only as far as it is asked for: a listing that stops after its first names does not work out
// the tails of a million names after them. Each name whose form is kNoForm is given one, by the
// rule above among the names that have none, and clear of every alias the others hold; those keep
// theirs (the aliases they hold must differ). The claims are made in the rule's order whatever is
// asked when: the kept aliases, the names that are DOS names already in host-name order, those
// that fit once converted, the tails in host-name order. So any name's alias is the one a whole
// assignment gives it, and it never changes once it is settled.
class AliasAssigner {
 public:
  // Starts over for count names, and claims the kept aliases. False when there are more names
  // than an index holds.
  bool Start(const AliasTable& table, std::size_t count);
  // Gives name i its form, and with it every claim the rule makes before that one.
  void Settle(const AliasTable& table, std::size_t i);
  // Gives every name its form: the index then holds every position.
  void Finish(const AliasTable& table);
  bool Finished() const;

 private:
  void ClaimExact(const AliasTable& table, std::size_t through);
  void ClaimConverted(const AliasTable& table);
  void GiveTails(const AliasTable& table, std::size_t through);

  std::size_t count_ = 0;
  std::size_t exactDone_ = 0;  // names before this have made their first claim
  bool convertedDone_ = true;
  std::size_t tailsDone_ = 0;  // names before this that need a tail have one
  std::vector<uint8_t> claims_;
  std::unordered_map<uint64_t, uint32_t> nextNumber_;  // the next tail number to try, by base
};

// A whole assignment at once: Start and Finish. False when there are more names than an index
// holds.
bool AssignAliasForms(NameSource& names, NameSource& probe, std::size_t count,
                      std::vector<uint32_t>& forms, FcbNameIndex& index);

}  // namespace pc
