// The installed panel's examples in the operator's own folder: which files to copy
// there (never one the operator already has), and the command line of the
// zek-tool console that opens in that folder.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

struct FolderEntry {
  std::wstring name;
  bool regular_file = false;
};

// The example scripts (regular files ending in ".txt", in any case) of the
// install's examples folder that the operator's folder holds under no name of
// any case: Windows names differ by more than case only, so "Demo.TXT" there
// is the operator's demo.txt and stays as it is. Sorted by name.
std::vector<std::wstring> ExamplesToCopy(std::span<const FolderEntry> examples,
                                         std::span<const FolderEntry> operator_folder);

// cmd.exe's arguments for the zek-tool console: "/k", the window's title, then
// each line of the greeting echoed. cmd's own operators in the texts (& | < > ^)
// are escaped; a text with '%' or '"', which cmd would still interpret, is
// refused with std::invalid_argument.
std::wstring ToolConsoleArguments(std::wstring_view title,
                                  std::span<const std::wstring_view> greeting);

}  // namespace zek
