// The example scripts where the operator can change them: an installed panel
// copies them into "ZEK panel" in the operator's Documents, and the Start menu's
// "示例脚本" and "zek-tool" lead there through the panel's two commands.
#pragma once

#include <optional>
#include <string_view>

namespace zek::win {

// An installed panel (its uninstaller beside it) copies the examples the
// operator's folder lacks, never over a file there; a portable one writes nothing
// outside its own folder and copies nothing. A failure (no Documents, a full disk)
// leaves the panel starting as usual.
void CopyExamplesForOperator();

// `--examples` opens the examples folder in Explorer, `--console` opens a command
// prompt there with zek-tool on its PATH and a short greeting; both copy first.
// The folder is the one in Documents for an installed panel, the portable one's
// own examples folder otherwise. Returns the process's exit code when
// `command_line` asks for one of them, nothing when the panel is to start (any
// other command line starts it, as it always has).
std::optional<int> RunStartMenuCommand(std::wstring_view command_line);

}  // namespace zek::win
