// zek-tool's output streams on Windows: to a console as UTF-16 through
// WriteConsoleW, so that Chinese texts show whatever the console's code page and
// the code page is never changed (a batch file saved in the local code page goes
// on reading its own lines as before); to a file or a pipe as the UTF-8 the tool
// writes. The stream buffer is portable so that its splitting is tested natively.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace zek {

// Where one stream goes: a console takes UTF-16, anything else the UTF-8 bytes.
struct ConsoleSink {
  bool console = false;
  std::function<void(std::u16string_view)> writeWide;  // when console
  std::function<void(std::string_view)> writeBytes;    // otherwise
};

// Writes every complete line at once (a console event may end the process at
// any moment) and the rest when flushed. On a console a UTF-8 sequence split
// between two writes waits for its last bytes: converted alone, each part would
// show as a replacement character.
class ConsoleStreamBuf final : public std::streambuf {
 public:
  explicit ConsoleStreamBuf(ConsoleSink sink) : sink_(std::move(sink)) {}
  // Whatever is left goes out, an unfinished sequence as a replacement character.
  ~ConsoleStreamBuf() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes pending_ up to and including its last line feed (all of it when
  // everything is asked for), keeping an unfinished UTF-8 sequence for later.
  void Emit(bool everything);

  ConsoleSink sink_;
  std::string pending_;
};

// The length of text without an unfinished UTF-8 sequence at its end.
std::size_t CompleteUtf8Prefix(std::string_view text);

#ifdef _WIN32
// The sink of a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE): a console
// when GetConsoleMode accepts the handle.
ConsoleSink StdHandleSink(unsigned long which);
#endif

}  // namespace zek
