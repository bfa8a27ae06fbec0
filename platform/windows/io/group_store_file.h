// The group's file on disk. Replaced whole: the new text goes to "<file>.new",
// is flushed, then moved over the file with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), so a crash or a power cut leaves the old file or the
// new one, never half of either. The folder is made on the first write.
#pragma once

#include <string>
#include <string_view>

#include "ui/group_store.h"

namespace zek::win {

inline constexpr wchar_t kGroupFileName[] = L"group.txt";
// The demo's simulated serials are kept apart from the real devices' group.
inline constexpr wchar_t kDemoGroupFileName[] = L"demo-group.txt";
inline constexpr wchar_t kNewFileSuffix[] = L".new";

class GroupStoreFile final : public GroupStore {
 public:
  // The file `name` in `folder`. `folder` empty: nothing is read, every write fails.
  GroupStoreFile(std::wstring folder, std::wstring_view name);

  GroupStoreContent Read() override;
  bool Replace(std::string_view text) override;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring folder_;
  std::wstring path_;
};

}  // namespace zek::win
