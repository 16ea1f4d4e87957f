// Reading a large folder's names into sorted runs without holding them all as strings: the names
// are gathered in chunks, and each full chunk is sorted and front-coded on a second thread while
// the folder is still being read, so the sorting costs next to nothing beside the read itself.
#pragma once

#include <string>
#include <vector>

#include "pc/front_coded_names.h"
#include "pc/host_folder.h"

namespace pc {

struct FolderRun {  // names in ascending byte order, and their kinds
  FrontCodedNames names;
  std::vector<HostEntryType> types;
};

// Reads dir of folder into runs, in no particular order of runs; dot-files, and names longer
// than FrontCodedNames::kMaxName, are left out. Returns 0, the folder's error, or EOVERFLOW when
// the names pass what a run holds.
int ReadFolderRuns(HostFolder& folder, const std::string& dir, std::vector<FolderRun>& runs);

}  // namespace pc
