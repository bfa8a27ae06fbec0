// zek-tool's device-report subcommands: one input report, or one MsgAuth payload.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace zek {

// hex: up to the 60 data bytes of one input report; shorter input is zero-padded.
// A MsgAuth is decoded as the panel decodes it, every field from its fixed place.
int RunMessage(std::string_view hex, std::ostream& out, std::ostream& err);
// hex: the n payload bytes of a MsgAuth, n at most 57; fields beyond them read as zero.
int RunAuth(std::string_view hex, std::ostream& out, std::ostream& err);

// A device's Bluetooth name for one line of output: it keeps the control characters
// the device put inside it; printed as they are, a line feed would start a line of
// the device's making. Each (C0, DEL, C1) prints as a space.
std::string PrintableName(std::string_view name);

}  // namespace zek
