#include "pc/replacing_write.h"

#include <algorithm>
#include <cerrno>

namespace pc {

ReplacingWrite::~ReplacingWrite() {
  Abandon();
}

int ReplacingWrite::Fail(Step step, int error) {
  failedStep_ = step;
  Abandon();
  return error;
}

void ReplacingWrite::Abandon() {
  if (fd_ < 0) return;
  folder_.Close(fd_);  // a temporary file never published goes with it
  fd_ = -1;
}

int ReplacingWrite::Begin(const std::string& path, const HostStat* old) {
  path_ = path;
  replacing_ = old != nullptr;
  if (replacing_) {
    old_ = *old;
    // Asked even of a file with one name: a killed save may have left its other names split.
    bool complete = true;
    if (links_ != nullptr) {
      std::vector<std::string> leftoversIn;
      if (int error = links_->FindHardLinks(path_, otherNames_, complete, &leftoversIn)) {
        return Fail(Step::FindNames, error);
      }
      for (const std::string& dir : leftoversIn) Sweep(dir);
    }
    split_ = !complete;  // some names are out of reach: they keep the old file
  }
  Sweep(HostParent(path_));
  // The new content is readable by its owner alone until it has the old file's owner and mode;
  // a new file gets the mode any new file gets.
  if (int error = folder_.CreateTemporary(HostParent(path_), replacing_ ? 0600 : 0666, fd_)) {
    fd_ = -1;
    return Fail(Step::CreateTemporary, error);
  }
  return 0;
}

int ReplacingWrite::Write(const uint8_t* data, std::size_t size) {
  if (fd_ < 0) return EBADF;
  if (int error = folder_.Write(fd_, data, size)) return Fail(Step::Write, error);
  return 0;
}

int ReplacingWrite::Commit() {
  if (fd_ < 0) return EBADF;
  if (int error = folder_.Flush(fd_)) return Fail(Step::Flush, error);
  if (replacing_) {
    if (int error = KeepOwnership(folder_, fd_, old_, path_)) {
      return Fail(Step::KeepOwnership, error);
    }
  }
  if (links_ != nullptr) links_->RecordLinksToReplace(fd_, otherNames_, old_);
  if (int error = folder_.Publish(fd_, path_)) return Fail(Step::Publish, error);
  inPlace_ = true;
  std::vector<std::string> changedFolders{HostParent(path_)};
  if (ReplaceOtherNames(changedFolders)) split_ = true;
  // A name the search did not find (a link made while the write ran) still holds the old file.
  uint64_t namesLeft = 0;
  if (links_ != nullptr && links_->NamesLeftOfReplaced(fd_, namesLeft) == 0 && namesLeft > 0) {
    split_ = true;
  }
  // Its data was flushed before it was put in place, so a failing close loses nothing.
  folder_.Close(fd_);
  fd_ = -1;
  return SyncFolders(changedFolders);
}

bool ReplacingWrite::ReplaceOtherNames(std::vector<std::string>& changedFolders) {
  bool split = false;
  for (const std::string& name : otherNames_) {
    Sweep(HostParent(name));
    if (const int error = links_->ReplaceIfUnchanged(fd_, name, old_); error != 0) {
      if (error != ESTALE) split = true;
      continue;
    }
    const std::string dir = HostParent(name);
    if (std::find(changedFolders.begin(), changedFolders.end(), dir) == changedFolders.end()) {
      changedFolders.push_back(dir);
    }
  }
  return split;
}

void ReplacingWrite::Sweep(const std::string& dir) {
  if (leftovers_ != nullptr) leftovers_->SweepLeftovers(dir);
}

int ReplacingWrite::SyncFolders(const std::vector<std::string>& folders) {
  // If a folder cannot be flushed, its rename may not survive a crash, which is told.
  int first = 0;
  for (const std::string& dir : folders) {
    if (const int error = folder_.SyncDirectory(dir); error != 0 && first == 0) first = error;
  }
  if (first != 0) failedStep_ = Step::Sync;
  return first;
}

}  // namespace pc
