// Where the panel keeps what it remembers between runs. An installed panel keeps it
// per user, in "<application data>\zek-panel"; a portable panel (the zip's folder,
// run from anywhere) beside its exe, so that it writes nothing outside that folder.
// The installer puts its uninstaller beside the exe and the zip has none: that
// tells the two apart without a setting of its own.
#pragma once

#include <string>

namespace zek::win {

inline constexpr wchar_t kInstalledMarker[] = L"uninstall.exe";
inline constexpr wchar_t kPanelDataSubfolder[] = L"zek-panel";

// The folder of the running exe, without a trailing backslash.
std::wstring ExeFolder();

// Whether the exe in `exe_folder` was installed (its uninstaller lies beside it).
bool IsInstalledPanel(const std::wstring& exe_folder);

// The folder for an exe in `exe_folder`, whether it exists yet or not; empty when
// the application data folder cannot be found.
std::wstring PanelDataFolder(const std::wstring& exe_folder);

}  // namespace zek::win
