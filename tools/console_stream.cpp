/*
 * Buffers what the stream writes in pending_ and hands it to the sink: up to and including the
 * last line feed on each write, and everything on sync and destruction. A file or pipe sink gets
 * the bytes unchanged. A console sink gets UTF-16, converted only from a prefix that
 * CompleteUtf8Prefix has cut before any unfinished trailing sequence; the rest stays in pending_
 * for the next write.
 */
#include "tools/console_stream.h"

#include "common/utf.h"

namespace zek {
namespace {

constexpr char kLineFeed = '\n';
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationBits = 0x80;
constexpr unsigned char kTwoByteLead = 0xC0;    // 110xxxxx
constexpr unsigned char kThreeByteLead = 0xE0;  // 1110xxxx
constexpr unsigned char kFourByteLead = 0xF0;   // 11110xxx
constexpr unsigned char kPastFourByteLead = 0xF8;
constexpr std::size_t kLongestSequence = 4;

bool IsContinuation(unsigned char byte) {
  return (byte & kContinuationMask) == kContinuationBits;
}

// The length a lead byte announces; 1 for ASCII and for bytes that lead nothing
// (those are passed on and replaced by the conversion).
std::size_t AnnouncedLength(unsigned char lead) {
  if (lead >= kFourByteLead && lead < kPastFourByteLead) return 4;
  if (lead >= kThreeByteLead && lead < kFourByteLead) return 3;
  if (lead >= kTwoByteLead && lead < kThreeByteLead) return 2;
  return 1;
}

}  // namespace

// Example: for "ab" followed by bytes E4 B8, E4 is the last byte that is not a continuation. It
// announces 3 bytes but only 2 remain, so 2 is returned. When the last four bytes are all
// continuations, the whole size is returned.
std::size_t CompleteUtf8Prefix(std::string_view text) {
  // The last lead byte lies within the last four bytes, if anywhere.
  const std::size_t stop = text.size() > kLongestSequence ? text.size() - kLongestSequence : 0;
  for (std::size_t i = text.size(); i > stop; --i) {
    const auto byte = static_cast<unsigned char>(text[i - 1]);
    if (IsContinuation(byte)) continue;
    const std::size_t have = text.size() - (i - 1);
    return AnnouncedLength(byte) > have ? i - 1 : text.size();
  }
  return text.size();
}

void ConsoleStreamBuf::Emit(bool everything) {
  std::size_t end = everything ? pending_.size() : pending_.rfind(kLineFeed);
  if (end == std::string::npos) return;
  if (!everything) ++end;  // the line feed itself
  if (!sink_.console) {
    if (sink_.writeBytes) sink_.writeBytes(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
    return;
  }
  // Only Emit(true) can trim here, because otherwise the prefix ends with a line feed, which is
  // ASCII and announces 1.
  end = CompleteUtf8Prefix(std::string_view(pending_).substr(0, end));
  if (end == 0) return;
  if (sink_.writeWide) sink_.writeWide(Utf8ToUtf16(std::string_view(pending_).substr(0, end)));
  pending_.erase(0, end);
}

ConsoleStreamBuf::~ConsoleStreamBuf() {
  Emit(true);
  // Only a console sink can leave bytes here, namely an unfinished sequence that Emit(true) held
  // back; a byte sink's pending_ is always emptied.
  if (!pending_.empty() && sink_.writeWide) sink_.writeWide(Utf8ToUtf16(pending_));
}

ConsoleStreamBuf::int_type ConsoleStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (traits_type::to_char_type(c) == kLineFeed) Emit(false);
  return c;
}

std::streamsize ConsoleStreamBuf::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  Emit(false);
  return count;
}

int ConsoleStreamBuf::sync() {
  Emit(true);
  return 0;
}

}  // namespace zek
