// Reads the script file the operator chose: read-only, and with other writers shut
// out while it is read (the share mode allows other readers only).
#pragma once

#include "ui/script_file_reader.h"

namespace zek::win {

class WinScriptFileReader final : public ScriptFileReader {
 public:
  // Throws std::runtime_error with the system's text when the file cannot be
  // opened or read.
  std::vector<std::uint8_t> ReadShared(const std::string& utf8_path) override;
};

}  // namespace zek::win
