// Reading the script file the operator chose: read-only, with other writers shut
// out while it is read. A seam, so that the Windows layer opens it with its own
// sharing rules and tests hand over bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zek {

class ScriptFileReader {
 public:
  virtual ~ScriptFileReader() = default;
  // The whole file. Throws std::runtime_error carrying the system's text when it
  // cannot be opened or read.
  virtual std::vector<std::uint8_t> ReadShared(const std::string& utf8_path) = 0;
};

// The standard library's file access: portable, without shutting writers out
// (the C++ library has no sharing modes).
class StdScriptFileReader final : public ScriptFileReader {
 public:
  std::vector<std::uint8_t> ReadShared(const std::string& utf8_path) override;
};

}  // namespace zek
