// The group's file on disk, replaced whole (whole_file.h); the folder is made on
// the first write.
#pragma once

#include <string>
#include <string_view>

#include "ui/group_store.h"

namespace zek::win {

inline constexpr wchar_t kGroupFileName[] = L"group.txt";
// The demo's simulated serials are kept apart from the real devices' group.
inline constexpr wchar_t kDemoGroupFileName[] = L"demo-group.txt";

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
