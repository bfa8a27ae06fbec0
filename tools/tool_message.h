// zek-tool's device-report subcommands: one input report, or one MsgAuth payload.
#pragma once

#include <iosfwd>
#include <string_view>

namespace zek {

// hex: up to the 60 data bytes of one input report; shorter input is zero-padded.
int RunMessage(std::string_view hex, std::ostream& out, std::ostream& err);
// hex: the n payload bytes of a MsgAuth, n at most 57.
int RunAuth(std::string_view hex, std::ostream& out, std::ostream& err);

}  // namespace zek
