// DOS names: the 8.3 form, the 11-character FCB form that find patterns and directory entries are
// compared in, the wildcard match, the attribute mask of a search, and the short names (aliases)
// that host names are shown under. Pure functions: no host calls.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// AssignAliases in FCB form, without a string per name: aliases[i] is the DOS name of
// hostNames[i], and index is left holding every position of aliases, to look names up by. Where
// given[i] is nonzero, aliases[i] holds the alias the name was given before, which it keeps and
// no other name takes; given must then hold one flag a name, and the given aliases must differ.
// The other names are given aliases by the rule above among the names that are new.
void AssignFcbAliases(std::span<const std::string_view> hostNames, std::vector<FcbName>& aliases,
                      FcbNameIndex& index, std::span<const uint8_t> given = {});

}  // namespace pc
