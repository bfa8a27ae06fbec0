// The script operations the command line and the serve session share: load and
// check as the panel does, write, restore, run or stop, auto-run; each on a
// DeviceLink, each waiting for the answer that shows it done.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "protocol/hid_report.h"
#include "script/script_table.h"
#include "tools/device_link.h"

namespace zek {

// The script loaded and checked as the panel loads it; null when it does not pass,
// with every message the panel would show in messages, one "CAPTION: TEXT" a line.
std::unique_ptr<TScriptTable> LoadCheckedScriptBytes(std::span<const std::uint8_t> bytes,
                                                     std::string& messages);

// The device's answer to the write (MsgScriptWritten); a running script is stopped
// first, as the panel does.
std::optional<THIDbuffer> WriteScriptTo(DeviceLink& link, const TScriptTable& table);
std::optional<THIDbuffer> RestoreScriptOf(DeviceLink& link);
// Done once a status answer shows the script running (run) or stopped.
bool RunScriptOn(DeviceLink& link, bool run);
// Done once a configuration answer shows the auto-run setting asked for.
bool SetAutoRun(DeviceLink& link, bool on);

}  // namespace zek
