// Which of a folder's files to delete so that only the newest few stay: the crash
// report keeps its latest dumps and drops the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zek {

struct AgedFile {
  std::wstring name;
  std::uint64_t modified = 0;  // any clock that grows with time (a FILETIME, say)
};

// The files beyond the newest `keep`, oldest last. Of two files with the same time
// the one whose name sorts later counts as newer, so the choice never depends on
// the order the folder listed them in.
std::vector<std::wstring> FilesBeyondNewest(std::vector<AgedFile> files, std::size_t keep);

}  // namespace zek
