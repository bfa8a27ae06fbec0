// The Start-menu folder an install makes, checked the same way after a fresh
// install and after an upgrade.
#pragma once

#include <filesystem>

namespace zek::win::testing {

// `menu` holds exactly the panel's, both guides' and the zek-tool prompt's
// shortcuts, each leading to an existing file of the install `folder`.
void ExpectShortcuts(const std::filesystem::path& menu, const std::filesystem::path& folder);

}  // namespace zek::win::testing
