#include "tools/tool_usage.h"

#include <algorithm>
#include <ostream>

#include "tools/device_options.h"
#include "tools/zek_tool.h"

namespace zek {

int RefuseUsage(std::ostream& err, std::string_view reason) {
  err << "zek-tool: " << reason << "; see zek-tool --help\n";
  return kToolBadInput;
}

std::string ArityProblem(const std::vector<std::string>& words, std::size_t name_words,
                         std::initializer_list<std::string_view> params) {
  const std::size_t given = words.size() - std::min(words.size(), name_words);
  if (given < params.size()) {
    return CommandName(words) + ": missing " + std::string(params.begin()[given]);
  }
  if (given > params.size()) {
    return CommandName(words) + ": unexpected argument: " + words[name_words + params.size()];
  }
  return {};
}

}  // namespace zek
