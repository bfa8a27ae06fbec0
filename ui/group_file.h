// The file that keeps the group across restarts: the serial numbers of the checked
// devices, one per line, between a header and an end line:
//
//   zek-panel group 1      header: the format and its version
//   serial <serial>        one line per remembered device, sorted
//   ...
//   end                    truncation anywhere loses this line
//
// Lines end in LF (a CR before it is accepted). A serial is valid UTF-8 of 1 to
// kMaxGroupSerialBytes bytes without control characters; a device whose serial is
// not is never remembered. The whole file is refused when any line is wrong, it is
// larger than kMaxGroupFileBytes, or a line after "end" is not empty: a damaged
// file restores nothing rather than part of a group.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zek {

using GroupSerials = std::set<std::string, std::less<>>;

inline constexpr std::string_view kGroupFileHeader = "zek-panel group 1";
inline constexpr std::string_view kGroupFileSerial = "serial ";
inline constexpr std::string_view kGroupFileEnd = "end";
// A USB serial string descriptor holds at most 126 UTF-16 units: 378 UTF-8 bytes.
inline constexpr std::size_t kMaxGroupSerialBytes = 378;
// Far above 32 devices' lines; a reader reads at most one byte more than this.
inline constexpr std::size_t kMaxGroupFileBytes = 64 * 1024;

bool IsRememberableSerial(std::string_view serial);

// The file's text; serials that cannot be remembered are left out.
std::string FormatGroupFile(const GroupSerials& serials);

// The serials of a file's text; nullopt when the text is damaged.
std::optional<GroupSerials> ParseGroupFile(std::string_view text);

}  // namespace zek
