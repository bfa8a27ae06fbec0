// A script file's bytes as text: the encoding, then the lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

// UTF-8 text of a script file. A byte-order mark of UTF-8, UTF-16LE or UTF-16BE
// chooses the encoding (and is dropped); without one the bytes are UTF-8. Nothing
// stops the decoding: ill-formed UTF-8 and unpaired surrogates become U+FFFD, and an
// odd trailing byte of UTF-16 is dropped.
std::string DecodeScriptText(std::span<const std::uint8_t> file_bytes);

// The lines of the text, each ended by LF, CR or CR LF; a last line without a line
// end counts, a final line end adds no line. The views point into text.
std::vector<std::string_view> SplitScriptLines(std::string_view text);

}  // namespace zek
