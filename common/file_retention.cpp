#include "common/file_retention.h"

#include <algorithm>
#include <tuple>

namespace zek {

std::vector<std::wstring> FilesBeyondNewest(std::vector<AgedFile> files, std::size_t keep) {
  std::sort(files.begin(), files.end(), [](const AgedFile& a, const AgedFile& b) {
    return std::tie(a.modified, a.name) > std::tie(b.modified, b.name);
  });
  std::vector<std::wstring> beyond;
  for (std::size_t i = keep; i < files.size(); ++i) beyond.push_back(std::move(files[i].name));
  return beyond;
}

}  // namespace zek
