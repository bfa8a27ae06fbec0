// What the installer tests look at: the folders and keys an install touches,
// as sets of names, and where a Start-menu shortcut leads.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shtypes.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

namespace zek::win::testing {

inline constexpr wchar_t kUninstallRoot[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zek-panel";

std::filesystem::path KnownFolder(const KNOWNFOLDERID& id);
// The names directly in `folder` (empty when it does not exist).
std::set<std::wstring> Names(const std::filesystem::path& folder);
// Every path under `folder`, relative to it, with '/' separators.
std::set<std::wstring> TreeOf(const std::filesystem::path& folder);
std::set<std::wstring> SubkeyNames(const wchar_t* key);
// A text value of the Uninstall key, or "<missing>".
std::wstring UninstallText(const wchar_t* value);
bool UninstallKeyExists();

// What a .lnk holds; `loaded` is false when it cannot be read.
struct Shortcut {
  bool loaded = false;
  std::filesystem::path target;
  std::wstring arguments;
  std::filesystem::path folder;
};
Shortcut ReadShortcut(const std::filesystem::path& link);

// The state an install changes and an uninstall must restore.
struct Snapshot {
  std::set<std::wstring> program_files;
  std::set<std::wstring> start_menu;
  std::set<std::wstring> uninstall_keys;
  bool operator==(const Snapshot&) const = default;
};
// For gtest's messages: the three sets by name.
void PrintTo(const Snapshot& snapshot, std::ostream* out);
Snapshot TakeSnapshot();

}  // namespace zek::win::testing
