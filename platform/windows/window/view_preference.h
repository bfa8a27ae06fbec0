// The operator's choice of the tree's view (compact or full), kept across starts
// in a one-line file: "compact=1" or "compact=0". An installed panel keeps it in
// the user's application data, a portable one beside its exe. Win32 file calls
// only: the shipped exes import nothing newer than Windows 7 allows.
#pragma once

#include <string>

namespace zek::win {

// The file for the running panel, in the panel's data folder (panel_data_folder.h);
// empty when there is none (the choice then holds for each run only).
std::wstring DefaultViewPreferencePath();

// The kept choice; false (the full view) when the file is missing or says anything else.
bool LoadCompactView(const std::wstring& file);

// Writes a new file and puts it in place of the old one, so a reader never sees
// half a file; creates the file's folder (one level) when it is missing. False when
// it could not be written (the choice then holds for this run only).
bool SaveCompactView(const std::wstring& file, bool compact);

}  // namespace zek::win
