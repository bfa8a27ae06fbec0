/*
 * Runs the session's read loop: each input line goes to the session until input ends or a close is
 * asked, then the session is ended and its result becomes the exit code. The signalled session is
 * set only for the loop's duration, so a signal arriving during the loop ends this session, and
 * any other signal takes the no-session path.
 */
#include <istream>
#include <ostream>
#include <string>

#include "tools/serve/end_signal.h"
#include "tools/serve/session.h"

namespace zek::serve {
namespace {

enum class LineRead { kLine, kTooLong, kEnd };

// One line without its LF (and a CR before it); a line past kMaxLineBytes is read
// to its end and dropped. A last line without LF still counts.
LineRead ReadLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  bool tooLong = false;
  for (;;) {
    // Reads byte by byte from the stream buffer, so the stream's own state flags are neither set
    // nor consulted.
    const auto c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // End is returned only when nothing at all was read; a last line without LF comes back as a
      // line.
      if (!any) return LineRead::kEnd;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (tooLong) continue;
    // At the cap, the partial line is dropped and the rest is skipped up to LF. A line of exactly
    // kMaxLineBytes still fits, because LF breaks the loop before this check.
    if (line.size() == kMaxLineBytes) {
      tooLong = true;
      line.clear();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  if (tooLong) return LineRead::kTooLong;
  // The CR is removed after the cap check, so it counts towards the cap.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return LineRead::kLine;
}

}  // namespace

int RunServe(const ToolDeviceBackend& backend, const SessionOptions& options, std::istream& in,
             std::ostream& out, std::ostream& err) {
  // Exit 2, with no session started, when the backend can't enumerate devices or open ports.
  if (!backend.enumerate || !backend.makePort) {
    err << "zek-tool: this build reaches no devices\n";
    return 2;
  }
  Session session(backend, options, out);
  if (options.endOnSignals) SetSignalledSession(&session);
  session.Start();
  std::string line;
  while (!session.CloseAsked()) {
    const LineRead read = ReadLine(in, line);
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kTooLong) {
      session.LineTooLong();
    } else if (!line.empty()) {
      session.HandleLine(line);
    }
  }
  const int exit = session.End(false) ? 0 : 1;
  // Cleared after End, so a late signal never reaches this session once it is about to be
  // destroyed on return.
  if (options.endOnSignals) SetSignalledSession(nullptr);
  return exit;
}

}  // namespace zek::serve
