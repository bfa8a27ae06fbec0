/*
 * Writes and reads the group file. FormatGroupFile emits the header, one serial line per
 * rememberable serial in set order, and the end line. ParseGroupFile walks the text with NextLine
 * and refuses the whole text at the first wrong line. Both sides use IsRememberableSerial, so a
 * serial the writer leaves out is one the reader would refuse.
 */
#include "ui/group_file.h"

#include <algorithm>

#include "common/utf.h"

namespace zek {
namespace {

constexpr char kLineEnd = '\n';
constexpr char kCarriageReturn = '\r';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes 0x80 and above pass here and are judged by the UTF-8 check instead.
  return byte < kFirstPrintable || byte == kDelete;
}

// Splits off the next line (without its LF and an optional CR before it); nullopt
// when no LF follows, as in a file cut short.
std::optional<std::string_view> NextLine(std::string_view& rest) {
  const std::size_t end = rest.find(kLineEnd);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  // Strips the CR of a CRLF ending, so "end\r\n" reads as "end".
  if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
  return line;
}

}  // namespace

bool IsRememberableSerial(std::string_view serial) {
  if (serial.empty() || serial.size() > kMaxGroupSerialBytes) return false;
  if (std::any_of(serial.begin(), serial.end(), IsControl)) return false;
  // A serial is kept only when SanitizeUtf8 leaves it unchanged.
  return SanitizeUtf8(serial) == serial;
}

std::string FormatGroupFile(const GroupSerials& serials) {
  std::string text(kGroupFileHeader);
  text += kLineEnd;
  for (const std::string& serial : serials) {
    if (!IsRememberableSerial(serial)) continue;
    text += kGroupFileSerial;
    text += serial;
    text += kLineEnd;
  }
  text += kGroupFileEnd;
  text += kLineEnd;
  return text;
}

std::optional<GroupSerials> ParseGroupFile(std::string_view text) {
  // The size is checked before any line is split.
  if (text.size() > kMaxGroupFileBytes) return std::nullopt;
  std::string_view rest = text;
  const std::optional<std::string_view> header = NextLine(rest);
  if (!header || *header != kGroupFileHeader) return std::nullopt;
  GroupSerials serials;
  for (;;) {
    const std::optional<std::string_view> line = NextLine(rest);
    // Text that stops before its "end" line is a truncated file and restores nothing.
    if (!line) return std::nullopt;
    if (*line == kGroupFileEnd) break;
    if (!line->starts_with(kGroupFileSerial)) return std::nullopt;
    const std::string_view serial = line->substr(kGroupFileSerial.size());
    if (!IsRememberableSerial(serial)) return std::nullopt;
    // A serial listed twice is kept once by the set.
    serials.emplace(serial);
  }
  // Only blank lines may follow the end (an editor's extra line break).
  while (!rest.empty()) {
    const std::optional<std::string_view> line = NextLine(rest);
    // "end\n\n" passes; "end\nx\n", and trailing bytes with no LF after them, fail.
    if (!line || !line->empty()) return std::nullopt;
  }
  return serials;
}

}  // namespace zek
