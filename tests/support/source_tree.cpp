#include "tests/support/source_tree.h"

namespace zek::testing_support {

const std::string& SourceDir() {
  static const std::string dir = ZEK_SOURCE_DIR;
  return dir;
}

std::string ToolFixture(const std::string& name) {
  return SourceDir() + "/tools/tests/fixtures/" + name;
}

}  // namespace zek::testing_support
