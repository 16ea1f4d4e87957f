// Fault injection into the Save command: every call of every file service the drive makes during
// a Save is failed in turn, one per run, from the first call on until the Save no longer reaches
// the call. Whatever fails, the font file, under each of its names, is either the old one, byte
// for byte with its mode and owner, or the complete new one; a Save that did not finish is
// reported in the message box with its alert; a Save through a link that leads outside the root
// is always refused; no temporary file and no open descriptor is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "font/the_font.h"
#include "fontfile/font_file.h"
#include "settings/settings.h"
#include "support/memory_drive.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using pc::MemoryHostFolder;
using Op = MemoryHostFolder::Op;

constexpr Op kAllOps[] = {
    Op::List,    Op::Stat,          Op::OpenRead,    Op::Read,       Op::CreateTemporary,
    Op::Write,   Op::Flush,         Op::Close,       Op::SetOwner,   Op::SetMode,
    Op::Publish, Op::SyncDirectory, Op::ResolveLink, Op::OtherNames, Op::KeepAttributes,
    Op::Replace};

const char* OpName(Op op) {
  static const char* const kNames[] = {
      "List",        "Stat",       "OpenRead",       "Read",    "CreateTemporary", "Write",
      "Flush",       "Close",      "SetOwner",       "SetMode", "Publish",         "SyncDirectory",
      "ResolveLink", "OtherNames", "KeepAttributes", "Replace"};
  return kNames[static_cast<int>(op)];
}

std::string Bytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 11 + static_cast<std::size_t>(seed)) % 249 + 1);
  }
  return bytes;
}

// Where the Save writes: the folder before it, the start directory, the name the Save offers,
// the file that must change (host path) and the path the message names.
struct SaveCase {
  const char* name;
  void (*build)(MemoryHostFolder& folder, const std::string& old);
  const char* startDir;
  const char* fontName;
  const char* hostPath;                      // the file whose bytes the Save replaces or creates
  const char* messagePath;                   // the path "Unable to write to file : " names
  bool existed;                              // hostPath held the old bytes before the Save
  uint32_t mode;                             // its mode, which a replacement keeps
  std::vector<std::string> otherNames = {};  // further names of hostPath (hard links)
  bool refused = false;                      // the Save can never write: the old file stays
  bool asSuperuser = false;  // saved by the superuser; the file belongs to user 2000, group 3000
};

// Test lists and failures name a case by its name, not its bytes.
void PrintTo(const SaveCase& c, std::ostream* out) {
  *out << c.name;
}

const SaveCase kCases[] = {
    {"ReplaceAtTheRoot",
     [](MemoryHostFolder& f, const std::string& old) {
       f.AddFile("ROMAN.KDF", old, 0640);
       f.AddFile("OTHER.KDF", "other");
     },
     "C:\\", "ROMAN.KDF", "ROMAN.KDF", "C:\\ROMAN.KDF", true, 0640},
    {"NewFileInASubdirectory",
     [](MemoryHostFolder& f, const std::string&) {
       f.AddDirectory("fonts");
       f.AddFile("fonts/old.kdf", "other");
     },
     "C:\\FONTS", "NEW", "fonts/NEW.KDF", "C:\\FONTS\\NEW.KDF", false, 0644},
    {"ReplaceALongNameThroughItsAlias",
     [](MemoryHostFolder& f, const std::string& old) { f.AddFile("my roman font.kdf", old, 0600); },
     "C:\\", "MYROMA~1.KDF", "my roman font.kdf", "C:\\MYROMA~1.KDF", true, 0600},
    {"ReplaceTheTargetOfASymbolicLink",
     [](MemoryHostFolder& f, const std::string& old) {
       f.AddDirectory("real");
       f.AddFile("real/roman.kdf", old, 0640);
       f.AddSymlink("ROMAN.KDF", "real/roman.kdf");
     },
     "C:\\", "ROMAN.KDF", "real/roman.kdf", "C:\\ROMAN.KDF", true, 0640},
    {"ReplaceThroughALinkThatClimbsInsideTheRoot",
     [](MemoryHostFolder& f, const std::string& old) {
       f.AddDirectory("real");
       f.AddDirectory("fonts");
       f.AddFile("real/roman.kdf", old, 0640);
       f.AddSymlink("fonts/roman.kdf", "fonts/../real/roman.kdf");
     },
     "C:\\FONTS", "ROMAN.KDF", "real/roman.kdf", "C:\\FONTS\\ROMAN.KDF", true, 0640},
    {"ReplaceAFontWithTwoNames",
     [](MemoryHostFolder& f, const std::string& old) {
       f.AddDirectory("sub");
       f.AddFile("roman.kdf", old, 0640);
       f.AddHardLink("sub/copy.kdf", "roman.kdf");
     },
     "C:\\",
     "ROMAN.KDF",
     "roman.kdf",
     "C:\\ROMAN.KDF",
     true,
     0640,
     {"sub/copy.kdf"}},
    {"ReplaceAFontWithThreeNames",
     [](MemoryHostFolder& f, const std::string& old) {
       f.AddDirectory("sub");
       f.AddFile("roman.kdf", old, 0640);
       f.AddHardLink("sub/copy.kdf", "roman.kdf");
       f.AddHardLink("zz.kdf", "roman.kdf");
     },
     "C:\\",
     "ROMAN.KDF",
     "roman.kdf",
     "C:\\ROMAN.KDF",
     true,
     0640,
     {"sub/copy.kdf", "zz.kdf"}},
    {"ReplaceAnotherUsersFileAsSuperuser",
     [](MemoryHostFolder& f, const std::string& old) {
       f.AddFile("theirs.kdf", old, 0640);
       f.ChangeOwner("theirs.kdf", 2000, 3000);
     },
     "C:\\",
     "THEIRS.KDF",
     "theirs.kdf",
     "C:\\THEIRS.KDF",
     true,
     0640,
     {},
     false,
     true},
    {"RefuseALinkLeadingOutsideTheRoot",
     [](MemoryHostFolder& f, const std::string&) {
       f.AddDirectory("fonts");
       f.AddFile("fonts/x.kdf", "inside");
       f.AddSymlink("roman.kdf", "/home/user/.bashrc");
     },
     "C:\\",
     "ROMAN.KDF",
     "fonts/x.kdf",
     "C:\\ROMAN.KDF",
     true,
     0644,
     {},
     true},
    {"RefuseAFolderLinkLeadingOutsideTheRoot",
     [](MemoryHostFolder& f, const std::string&) {
       f.AddDirectory("fonts");
       f.AddFile("fonts/x.kdf", "inside");
       f.AddSymlink("fonts2", "fonts/../../outside");
     },
     "C:\\",
     "FONTS2\\NEW.KDF",
     "fonts/x.kdf",
     "C:\\FONTS2\\NEW.KDF",
     true,
     0644,
     {},
     true},
};

// Every name in the tree (links not followed into), with its folder.
void CollectNames(const MemoryHostFolder& folder, const std::string& dir,
                  std::vector<std::string>& names) {
  for (const std::string& name : folder.Names(dir)) {
    const std::string path = dir.empty() ? name : dir + "/" + name;
    names.push_back(path);
    if (!folder.Contents(path) && folder.Exists(path)) CollectNames(folder, path, names);
  }
}

class SaveFaults : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFaults, EveryFailureOfEveryCallLeavesTheOldFileOrTheNewOneAndIsReported) {
  const SaveCase& c = GetParam();
  const std::string old = Bytes(kFontFileBytes, 5);
  int injected = 0;
  int reported = 0;
  std::string perOp;
  for (Op op : kAllOps) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(OpName(op)) + " call " + std::to_string(nth));
      testing::TestMachine tm("<Enter><Esc>");
      MemoryHostFolder& folder = testing::AttachMemoryDrive(tm);
      c.build(folder, old);
      constexpr const char* kAcl = "user:nobody:rw-,group::r--,mask::rw-";
      if (c.existed && !c.refused) folder.SetAttributes(c.hostPath, kAcl);
      if (c.asSuperuser) folder.ActAs(0, 0);
      const std::string oldBytes = c.refused ? "inside" : old;
      std::vector<std::string> namesBefore;
      CollectNames(folder, "", namesBefore);
      StartDir = c.startDir;
      FontName = c.fontName;
      for (std::size_t i = 0; i < TheFont.size(); ++i) TheFont[i].fill(static_cast<uint8_t>(i));
      const std::string fresh(reinterpret_cast<const char*>(TheFont.data()), kFontFileBytes);

      const int callsBefore = folder.Calls(op);
      folder.FailCall(op, nth, op == Op::Write ? ENOSPC : EIO);
      ASSERT_EQ(tm.Run(SaveFont), -1);
      const bool fired = folder.Calls(op) - callsBefore >= nth;

      const std::vector<pc::Tone> tones = tm.machine().TakeTones();
      const bool messageShown = !tones.empty();
      const std::optional<std::string> now = folder.Contents(c.hostPath);
      ASSERT_TRUE(now.has_value() || !c.existed) << "the font file is gone";
      const bool isOld = c.existed ? *now == oldBytes : !now.has_value();
      const bool isNew = now.has_value() && *now == fresh;
      EXPECT_TRUE(isOld || isNew) << "the font file is neither the old nor the new one";
      if (c.refused) {
        EXPECT_TRUE(isOld && messageShown) << "a Save through a link outside was not refused";
      }
      if (now.has_value() && c.existed) {
        EXPECT_EQ(folder.ModeOf(c.hostPath), c.mode);
        if (!c.refused) {
          EXPECT_EQ(folder.AttributesOf(c.hostPath), kAcl);
        }
        if (c.asSuperuser) {
          EXPECT_EQ(folder.OwnerOf(c.hostPath), 2000u);
          EXPECT_EQ(folder.GroupOf(c.hostPath), 3000u);
        }
      }
      // Every other name is whole too; after a Save that reported nothing, each has the new font;
      // after one that did not put the new font in place, each has the old one.
      const std::string split =
          std::string("Saved, but some hard links keep the old font: ") + c.messagePath;
      const bool splitShown = messageShown && tm.Text(40 - static_cast<int>(split.size()) / 2, 8,
                                                      static_cast<int>(split.size())) == split;
      for (const std::string& name : c.otherNames) {
        const std::optional<std::string> other = folder.Contents(name);
        ASSERT_TRUE(other.has_value()) << name << " is gone";
        EXPECT_TRUE(*other == old || *other == fresh) << name << " is neither old nor new";
        if (!messageShown) {
          EXPECT_EQ(*other, fresh) << name << " kept the old font";
        }
        if (!isNew) {
          EXPECT_EQ(*other, old) << name << " has a font the Save said it did not write";
        }
        EXPECT_EQ(folder.ModeOf(name), c.mode);
      }

      if (splitShown) {
        // The font is in place under its name; only giving a further name the new file failed.
        EXPECT_TRUE(isNew);
        EXPECT_EQ(op, Op::Replace) << OpName(op);
        EXPECT_EQ(tones, (std::vector<pc::Tone>{{440, 50}, {660, 150}}));
        ++reported;
      } else if (messageShown) {
        const std::string text = std::string("Unable to write to file : ") + c.messagePath;
        EXPECT_EQ(tm.Text(40 - static_cast<int>(text.size()) / 2, 8, static_cast<int>(text.size())),
                  text);
        EXPECT_EQ(tones, (std::vector<pc::Tone>{{440, 50}, {660, 150}}));
        // Only a failure to flush a folder comes after the new file is in place.
        if (isNew) {
          EXPECT_EQ(op, Op::SyncDirectory) << OpName(op);
        }
        ++reported;
      } else {
        EXPECT_TRUE(isNew) << "a Save that did not finish was not reported";
      }
      // No temporary file, no other change to the tree, nothing open.
      std::vector<std::string> namesAfter;
      CollectNames(folder, "", namesAfter);
      std::vector<std::string> expected = namesBefore;
      if (!c.existed && now.has_value()) {
        expected.push_back(c.hostPath);
        std::sort(expected.begin(), expected.end());
        std::sort(namesAfter.begin(), namesAfter.end());
      }
      EXPECT_EQ(namesAfter, expected);
      EXPECT_EQ(folder.OpenDescriptors(), 0u);

      if (!fired) {
        EXPECT_TRUE(c.refused || (isNew && !messageShown))
            << "a Save without a failure did not save";
        if (nth > 1) perOp += " " + std::string(OpName(op)) + " x" + std::to_string(nth - 1);
        break;
      }
      ++injected;
      ASSERT_LT(nth, 1000) << "the Save never stops calling " << OpName(op);
    }
  }
  std::cout << "[ figures  ] " << c.name << ": " << injected << " faults injected, " << reported
            << " reported, all survived:" << perOp << "\n";
}

INSTANTIATE_TEST_SUITE_P(Save, SaveFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace fenro
