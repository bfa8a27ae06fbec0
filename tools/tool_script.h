// zek-tool's script subcommands: the panel's load, check and write of one file.
#pragma once

#include <iosfwd>
#include <string>

namespace zek {

int RunScriptCheck(const std::string& path, std::ostream& out, std::ostream& err);
int RunScriptTable(const std::string& path, std::ostream& out, std::ostream& err);
int RunScriptEncode(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace zek
