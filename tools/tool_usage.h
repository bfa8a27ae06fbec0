// Refusing a command line: why, in one line, and where to read more.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

// Prints "zek-tool: REASON; see zek-tool --help"; returns kToolBadInput.
int RefuseUsage(std::ostream& err, std::string_view reason);

// Why words (the command's name_words, then its arguments) do not match params,
// the names of the arguments it takes: "script check: missing FILE", "status:
// unexpected argument: x"; empty when they match.
std::string ArityProblem(const std::vector<std::string>& words, std::size_t name_words,
                         std::initializer_list<std::string_view> params);

}  // namespace zek
