// The operator's choice of the tree's view (compact or full), kept across starts
// in a one-line file: "compact=1" or "compact=0". An installed panel keeps it in
// the user's application data, a portable one beside its exe.
#pragma once

#include <filesystem>

namespace zek::win {

// The file for the running panel: beside the exe, unless the exe was installed
// (its uninstaller lies beside it); then under the user's roaming application data.
std::filesystem::path DefaultViewPreferencePath();

// The kept choice; false (the full view) when the file is missing or says anything else.
bool LoadCompactView(const std::filesystem::path& file);

// Writes a new file and puts it in place of the old one, so a reader never sees
// half a file. False when it could not be written (the choice then holds for this
// run only).
bool SaveCompactView(const std::filesystem::path& file, bool compact);

}  // namespace zek::win
