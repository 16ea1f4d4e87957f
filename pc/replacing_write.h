// The one safe write of a file on a host folder, which Save and the conversion both make: the new
// content goes to a temporary file beside the target, is flushed, gets the owner, group, ACL,
// attributes and mode of the file it replaces, and is put in place in one step, so the target
// names the whole old file or the whole new one at every moment. A file with several names (hard
// links) gets the new file under each that still holds the old one, each in one step; a name that
// holds another file by then is no longer one of its names and is left alone. Any failure before
// the new file is in place drops the temporary file and leaves the old file as it was.
//
// The folders are flushed last, by one rule: the target's folder and each folder a further name
// was replaced in (no other folder changed), every one of them even after one fails, so that as
// many renames as can be made lasting are; the first failure is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host_folder.h"

namespace pc {

class ReplacingWrite {
 public:
  // The step a write failed at, for callers that tell them apart.
  enum class Step { None, FindNames, CreateTemporary, Write, Flush, KeepOwnership, Publish, Sync };

  explicit ReplacingWrite(HostFolder& folder)
      : folder_(folder), links_(folder.HardLinks()), leftovers_(folder.Leftovers()) {}
  // Drops the temporary file of a write never committed.
  ~ReplacingWrite();
  ReplacingWrite(const ReplacingWrite&) = delete;
  ReplacingWrite& operator=(const ReplacingWrite&) = delete;

  // Begins a write of the file at path (a regular file's own path, at the end of any symbolic
  // links, or a new name), replacing the file old was taken of where old is given: 0, or the
  // errno value of the step FailedStep() then tells.
  int Begin(const std::string& path, const HostStat* old);
  // Writes all size bytes or fails; a failure drops the temporary file.
  int Write(const uint8_t* data, std::size_t size);
  // Puts the new file in place: 0, or the errno value of the step FailedStep() tells (where
  // InPlace() is true, only the folders' flush failed). LinksSplit() tells whether some name of
  // the old file keeps it: one out of reach (outside the root, past the search's limit, in a
  // folder nobody may write) or one made while the write ran.
  int Commit();
  // Drops the temporary file: the old file stays as it was.
  void Abandon();

  Step FailedStep() const { return failedStep_; }
  bool InPlace() const { return inPlace_; }
  bool LinksSplit() const { return split_; }
  bool Replacing() const { return replacing_; }
  const std::string& Path() const { return path_; }

 private:
  int Fail(Step step, int error);
  // Gives each further name the new file; true where some keep the old one.
  bool ReplaceOtherNames(std::vector<std::string>& changedFolders);
  int SyncFolders(const std::vector<std::string>& folders);
  // Sweeps a folder before the write changes it.
  void Sweep(const std::string& dir);

  HostFolder& folder_;
  HostHardLinks* links_;      // null where the folder's files have one name each
  HostLeftovers* leftovers_;  // null where a killed save leaves nothing
  std::string path_;
  bool replacing_ = false;
  HostStat old_;
  std::vector<std::string> otherNames_;
  int fd_ = -1;  // the temporary file, while it is open
  Step failedStep_ = Step::None;
  bool inPlace_ = false;
  bool split_ = false;
};

}  // namespace pc
