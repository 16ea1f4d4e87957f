#include "pc/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pc/fcb_name_index.h"

namespace pc {
namespace {

std::string Fcb(const FcbName& fcb) {
  return std::string(fcb.begin(), fcb.end());
}

TEST(DosNamesTest, PatternsTakeTheFcbForm) {
  struct Case {
    const char* pattern;
    const char* fcb;
  };
  const Case cases[] = {
      {"*", "????????   "},         {"*.*", "???????????"},
      {"*.KD?", "????????KD?"},     {"roman.kdf", "ROMAN   KDF"},
      {"ab*cd.k*x", "AB??????K??"}, {"LONGFONTNAME.KDFX", "LONGFONTKDF"},
      {"NAME.", "NAME       "},     {"?", "?          "},
      {"*.", "????????   "},
  };
  for (const Case& c : cases) {
    FcbName fcb;
    ASSERT_TRUE(ToFcbPattern(c.pattern, fcb)) << c.pattern;
    EXPECT_EQ(Fcb(fcb), c.fcb) << c.pattern;
  }
}

TEST(DosNamesTest, MalformedPatternsAreRefused) {
  for (const char* pattern : {"A.B.C", ".X", "", ".", "..", "A+B", "A B", "A\"B", "A|B.KDF"}) {
    FcbName fcb;
    EXPECT_FALSE(ToFcbPattern(pattern, fcb)) << pattern;
  }
}

TEST(DosNamesTest, WildcardsMatchNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "X", true},
      {"*", "X.KD", false},
      {"*", ".", true},
      {"*", "..", true},
      {"*.*", "X.KDF", true},
      {"*.*", "X", true},
      {"*.KD?", "X.KD", true},
      {"*.KD?", "X.KDF", true},
      {"*.KD?", "X.K", false},
      {"*.KD?", "X", false},
      {"*.KD?", ".", false},
      {"A?", "A", true},
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"ROMAN.KDF", "ROMAN.KDF", true},
      {"ROMAN.KDF", "ROMAN2.KDF", false},
      {"R*.K", "ROMAN.K", true},
      {"R*.K", "ROMAN.KD", false},
  };
  for (const Case& c : cases) {
    FcbName pattern;
    ASSERT_TRUE(ToFcbPattern(c.pattern, pattern)) << c.pattern;
    EXPECT_EQ(MatchesFcbPattern(pattern, ToFcbName(c.name)), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(DosNamesTest, FcbFormRoundTrips) {
  for (const char* name : {"ROMAN.KDF", "A", "ABCDEFGH.XYZ", "X.K", ".", ".."}) {
    EXPECT_EQ(FromFcbName(ToFcbName(name)), name);
  }
}

TEST(DosNamesTest, AttributeMaskRules) {
  struct Case {
    uint8_t attribute;
    uint8_t mask;
    bool allowed;
  };
  const Case cases[] = {
      {0x20, 0x13, true}, {0x21, 0x13, true},  {0x10, 0x13, true},  {0x12, 0x13, true},
      {0x02, 0x13, true}, {0x04, 0x13, false}, {0x24, 0x13, false}, {0x08, 0x13, false},
      {0x20, 0x00, true}, {0x21, 0x00, true},  {0x10, 0x00, false}, {0x02, 0x00, false},
      {0x10, 0x10, true}, {0x20, 0x08, false}, {0x10, 0x08, false}, {0x08, 0x08, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributeAllowed(c.attribute, c.mask), c.allowed)
        << std::hex << int{c.attribute} << " with mask " << int{c.mask};
  }
}

TEST(DosNamesTest, NormalizingUpperCasesDropsATrailingDotAndCutsNothing) {
  struct Case {
    const char* component;
    bool valid;
    const char* name;
  };
  const Case cases[] = {
      {"roman.kdf", true, "ROMAN.KDF"},
      {"NAME.", true, "NAME"},
      {"a~1.k_f", true, "A~1.K_F"},
      {"A.B.C", false, ""},
      {"LONGFONTNAME", false, ""},
      {"A.KDFX", false, ""},
      {"", false, ""},
      {".", false, ""},
      {"A*", false, ""},
      {"A?.KDF", false, ""},
      {"A B", false, ""},
      {".KDF", false, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(NormalizeDosName(c.component, name), c.valid) << c.component;
    if (c.valid) {
      EXPECT_EQ(name, c.name) << c.component;
    }
  }
}

// Each case: host names of one folder, in ascending order, and the DOS names they get.
TEST(DosNamesTest, AliasesFollowTheVfatRule) {
  struct Case {
    std::vector<std::string> hosts;
    std::vector<std::string> aliases;
  };
  const Case cases[] = {
      {{"roman.kdf"}, {"ROMAN.KDF"}},
      {{"README"}, {"README"}},
      {{"my font.kdf"}, {"MYFONT.KDF"}},  // spaces dropped; it fits, so no tail
      {{"longfontname.kdf"}, {"LONGFO~1.KDF"}},
      {{"font.kdfx"}, {"FONT~1.KDF"}},
      {{"a.b.c"}, {"AB.C"}},  // all dots but the last dropped
      {{"name."}, {"NAME"}},
      {{"x[1];,+=.kd"}, {"X_1_____.KD"}},
      {{"caf\xc3\xa9.kdf"}, {"CAF_.KDF"}},  // one "_" for the two bytes of e acute
      {{"a*b?c"}, {"A_B_C"}},
      {{"very long name with spaces.txt"}, {"VERYLO~1.TXT"}},
      // Clashes after upper-casing: the lowest host name keeps the name.
      {{"FONT.KDF", "Font.kdf", "font.kdf"}, {"FONT.KDF", "FONT~1.KDF", "FONT~2.KDF"}},
      // A real name of the alias form keeps it, though it sorts after the long name.
      {{"longfontname.kdf", "longfo~1.kdf"}, {"LONGFO~2.KDF", "LONGFO~1.KDF"}},
      // A name that is a DOS name already wins over one that only converts to it.
      {{"my font.kdf", "myfont.kdf"}, {"MYFONT~1.KDF", "MYFONT.KDF"}},
      {{"long name one.kdf", "long name two.kdf"}, {"LONGNA~1.KDF", "LONGNA~2.KDF"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssignAliases(c.hosts), c.aliases) << c.hosts.front();
  }
}

TEST(DosNamesTest, ManySimilarNamesGetDistinctValidAliases) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 20000; ++i) hosts.push_back("long file name " + std::to_string(i) + ".kdf");
  std::sort(hosts.begin(), hosts.end());
  const std::vector<std::string> aliases = AssignAliases(hosts);
  ASSERT_EQ(aliases.size(), hosts.size());
  std::set<std::string> seen;
  for (const std::string& alias : aliases) {
    EXPECT_TRUE(IsValidDosName(alias)) << alias;
    EXPECT_TRUE(seen.insert(alias).second) << alias;
  }
  EXPECT_EQ(aliases[0], "LONGFI~1.KDF");
  EXPECT_EQ(aliases[9], "LONGF~10.KDF");  // the base shrinks as the number grows
  EXPECT_EQ(aliases[99], "LONG~100.KDF");
}

// The names of a test, by position.
class ViewNames : public NameSource {
 public:
  explicit ViewNames(const std::vector<std::string_view>& names) : names_(names) {}
  std::string_view Name(std::size_t i) override { return names_[i]; }

 private:
  const std::vector<std::string_view>& names_;
};

// Past the last ~999999 of a base the tails come from a hash, checked for clashes, so a folder of
// more similar names than numbers still gets its aliases, and at once.
TEST(DosNamesTest, MoreSimilarNamesThanTailNumbersAllGetAliases) {
  constexpr std::size_t kNames = 1000100;
  std::string buffer;
  std::vector<std::size_t> starts;
  char name[40];
  for (std::size_t i = 0; i < kNames; ++i) {
    starts.push_back(buffer.size());
    buffer.append(name, static_cast<std::size_t>(
                            std::snprintf(name, sizeof name, "Long font name %07zu.kdf", i)));
  }
  starts.push_back(buffer.size());
  std::vector<std::string_view> hosts;
  for (std::size_t i = 0; i < kNames; ++i) {
    hosts.emplace_back(buffer.data() + starts[i], starts[i + 1] - starts[i]);
  }
  ViewNames names(hosts);
  std::vector<uint32_t> forms;
  FcbNameIndex index;
  ASSERT_TRUE(AssignAliasForms(names, names, kNames, forms, index));
  ASSERT_EQ(forms.size(), kNames);
  std::vector<FcbName> aliases;
  for (std::size_t i = 0; i < kNames; ++i) aliases.push_back(AliasFromForm(hosts[i], forms[i]));
  EXPECT_EQ(FromFcbName(aliases[0]), "LONGFO~1.KDF");
  EXPECT_EQ(FromFcbName(aliases[999998]), "L~999999.KDF");
  for (std::size_t i : {std::size_t{999999}, kNames - 1}) {
    const std::string alias = FromFcbName(aliases[i]);
    EXPECT_TRUE(IsValidDosName(alias)) << alias;
    EXPECT_EQ(alias.substr(0, 3), "LO~") << alias;
  }
  // Each alias leads back to its own name, so no two are the same.
  const FcbNameIndex::FcbAt fcbAt = [&](uint32_t at) { return aliases[at]; };
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kNames; ++i) wrong += index.Find(aliases[i], fcbAt) != i ? 1 : 0;
  EXPECT_EQ(wrong, 0u);
}

// A name that holds its alias from before keeps it, and the new names take the lowest numbers no
// name holds, whatever their place among the host names.
TEST(DosNamesTest, KeptAliasesStayAndAreNeverTakenAgain) {
  const std::vector<std::string_view> hosts = {"longfontname_0.kdf", "longfontname_b.kdf",
                                               "longfontname_c.kdf", "longfontname_d.kdf",
                                               "longfo~4.kdf"};
  ViewNames names(hosts);
  std::vector<uint32_t> forms = {kNoForm, 2, 1, kNoForm, kNoForm};
  FcbNameIndex index;
  ASSERT_TRUE(AssignAliasForms(names, names, hosts.size(), forms, index));
  std::vector<std::string> aliases;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    aliases.push_back(FromFcbName(AliasFromForm(hosts[i], forms[i])));
  }
  EXPECT_EQ(aliases, (std::vector<std::string>{"LONGFO~3.KDF", "LONGFO~2.KDF", "LONGFO~1.KDF",
                                               "LONGFO~5.KDF", "LONGFO~4.KDF"}));
}

// Aliases given only as they are asked for are the ones a whole assignment gives, in whatever
// order they are asked for: the names that are DOS names already, those that fit once converted,
// the tails, and the kept aliases all take part in clashes across the folder.
TEST(DosNamesTest, AliasesAskedForOneByOneAreThoseOfAWholeAssignment) {
  std::vector<std::string> owned;
  char name[40];
  for (int i = 0; i < 3000; ++i) {
    // Long names whose tails pass ~9 and meet literal names of the same form; names that clash
    // once upper-cased; names that fit only once converted, clashing with DOS names further on.
    for (const char* form : {"long font %d.kdf", "LONGFO~%d.KDF", "f%d.kdf", "F%d.KDF", "g %d.kdf",
                             "g%d.kdf", "bare name %d"}) {
      if (std::strchr(form, '~') != nullptr && i % 97 != 5) continue;
      std::snprintf(name, sizeof name, form, i);
      owned.push_back(name);
    }
  }
  std::sort(owned.begin(), owned.end());
  owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
  const std::vector<std::string_view> hosts(owned.begin(), owned.end());
  const std::size_t count = hosts.size();
  ASSERT_GT(count, 3 * 4096u);  // more than a batch of each kind of claim
  // Every 5th name holds an alias from before: the one a first assignment gave it.
  ViewNames names(hosts);
  std::vector<uint32_t> first;
  FcbNameIndex firstIndex;
  ASSERT_TRUE(AssignAliasForms(names, names, count, first, firstIndex));
  std::vector<uint32_t> kept(count, kNoForm);
  for (std::size_t i = 0; i < count; i += 5) kept[i] = first[i];

  std::vector<std::size_t> backwards(count);
  for (std::size_t i = 0; i < count; ++i) backwards[i] = count - 1 - i;
  std::vector<std::size_t> scattered;
  for (std::size_t i = 0; i < count; ++i) scattered.push_back(i * 7919 % count);
  for (const std::vector<uint32_t>& start : {std::vector<uint32_t>(count, kNoForm), kept}) {
    std::vector<uint32_t> whole = start;
    FcbNameIndex wholeIndex;
    ASSERT_TRUE(AssignAliasForms(names, names, count, whole, wholeIndex));
    for (const std::vector<std::size_t>* order : {&backwards, &scattered}) {
      ViewNames inOrder(hosts);
      ViewNames probe(hosts);
      std::vector<uint32_t> forms = start;
      FcbNameIndex index;
      const AliasTable table{inOrder, probe, forms, index};
      AliasAssigner assigner;
      ASSERT_TRUE(assigner.Start(table, count));
      std::size_t wrong = 0;
      for (std::size_t i : *order) {
        assigner.Settle(table, i);
        wrong += forms[i] != whole[i] ? 1 : 0;
      }
      EXPECT_EQ(wrong, 0u);
      assigner.Finish(table);
      EXPECT_TRUE(assigner.Finished());
      EXPECT_EQ(forms, whole);
      const FcbNameIndex::FcbAt fcbAt = [&](uint32_t at) {
        return AliasFromForm(hosts[at], forms[at]);
      };
      for (std::size_t i = 0; i < count; i += 101) {
        EXPECT_EQ(index.Find(AliasFromForm(hosts[i], forms[i]), fcbAt), i) << hosts[i];
      }
    }
  }
}

// The first names of a folder are given their aliases without the tails of the names after them.
TEST(DosNamesTest, AnAliasAskedForEarlyLeavesTheTailsAfterItUngiven) {
  std::vector<std::string> owned = {"a.kdf"};
  for (int i = 0; i < 10000; ++i) owned.push_back("long font " + std::to_string(i) + ".kdf");
  std::sort(owned.begin(), owned.end());
  const std::vector<std::string_view> hosts(owned.begin(), owned.end());
  ViewNames inOrder(hosts);
  ViewNames probe(hosts);
  std::vector<uint32_t> forms;
  FcbNameIndex index;
  const AliasTable table{inOrder, probe, forms, index};
  AliasAssigner assigner;
  ASSERT_TRUE(assigner.Start(table, hosts.size()));
  assigner.Settle(table, 0);
  EXPECT_EQ(FromFcbName(AliasFromForm(hosts[0], forms[0])), "A.KDF");
  EXPECT_FALSE(assigner.Finished());
  EXPECT_EQ(forms.back(), kNoForm);
  assigner.Settle(table, 1);
  EXPECT_EQ(FromFcbName(AliasFromForm(hosts[1], forms[1])), "LONGFO~1.KDF");
  EXPECT_EQ(forms.back(), kNoForm);
}

}  // namespace
}  // namespace pc
