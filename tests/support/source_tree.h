// Where tests find the checkout's own files: zek-tool's fixtures, the guides, the
// examples. Only source_tree.cpp is compiled with the checkout's path, so the tests
// that read files do not carry it in their compile commands, and a checkout in
// another folder still finds them in the compiler cache.
#pragma once

#include <string>

namespace zek::testing_support {

// The checkout's root, as CMake gave it.
const std::string& SourceDir();

// A file of zek-tool's test fixtures: tools/tests/fixtures/<name>.
std::string ToolFixture(const std::string& name);

}  // namespace zek::testing_support
