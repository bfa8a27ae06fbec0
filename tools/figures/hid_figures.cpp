/*
 * Measures the HID path on any HidPort in two stages. First it opens the path and times
 * round_trips status queries, each a write followed by ReadUntil for the status answer. Then it
 * writes the largest script's frames script_writes times, and each time checks the device's
 * script-written answer against the full line count. The first failure stops the run, sets error
 * and keeps whatever fields were already filled. FiguresLine prints the error alone only when no
 * round trip was counted, which happens when the open or any status round trip failed.
 */
#include "tools/figures/hid_figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "common/message_boxes.h"
#include "common/texts.h"
#include "protocol/commands.h"
#include "protocol/messages.h"
#include "script/loader.h"
#include "script/script_frames.h"

namespace zek::figures {

namespace {

using Clock = std::chrono::steady_clock;
// The wait for one answer to a status query.
constexpr std::chrono::milliseconds kAnswerLimit{2000};
// hidraw hands the frames to the kernel at once, so the answer waits for the
// device to have taken all 128 of them.
constexpr std::chrono::milliseconds kScriptAnswerLimit{30000};
constexpr std::chrono::milliseconds kWriteLimit{1000};
// Byte 0 of a report is the report ID, so the message code sits one byte further in than in the
// bare message.
constexpr std::size_t kMessageCodeInReport = 1 + kMsgCodeOffset;  // after the report ID

// LoadScript may report through message boxes; here any such report is dropped unseen.
class NoBoxes final : public MessageBoxes {
 public:
  void ShowMessage(std::string_view, std::string_view, BoxIcon) override {}
};

// Reads until a message of `code` arrives; nullopt when none does within the limit.
std::optional<THIDbuffer> ReadUntil(HidPort& port, std::uint8_t code,
                                    std::chrono::milliseconds limit = kAnswerLimit) {
  // Reads that fail or carry another code are skipped. Each Read is given the whole limit, so the
  // last one may end up to one limit past give_up.
  const auto give_up = Clock::now() + limit;
  while (Clock::now() < give_up) {
    THIDreport report{};
    if (port.Read(report, kReportSize, limit) && report[kMessageCodeInReport] == code) {
      THIDbuffer message{};
      // Drops the report ID so that the message starts at byte 0.
      std::copy(report.begin() + 1, report.end(), message.begin());
      return message;
    }
  }
  return std::nullopt;
}

// The answer of a device that stored every line of the largest script: a write
// that lost a frame on the way shows in it.
std::string WholeScriptAnswer() {
  // The count is kMaxScriptLines, the number of lines LargestScriptFrames writes, so a device that
  // lost any frame answers with a different text.
  std::string text(texts::kScriptWrittenPrefix);
  text += std::to_string(kMaxScriptLines);
  text += texts::kScriptWrittenSuffix;
  return text;
}

double Us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

std::vector<TFrame> LargestScriptFrames() {
  std::string text;
  // The same CRLF-ended line repeated kMaxScriptLines times makes the largest script the loader
  // accepts.
  for (std::size_t i = 0; i < kMaxScriptLines; ++i) text += "keydown 4\r\n";
  auto table = std::make_unique<TScriptTable>();
  NoBoxes boxes;
  LoadScript(std::vector<std::uint8_t>(text.begin(), text.end()), *table, boxes);
  return BuildScriptFrames(*table);
}

HidFigures MeasureHidFigures(HidPort& port, const std::string& path, int round_trips,
                             int script_writes) {
  HidFigures figures;
  port.Open(path);
  if (!port.IsOpen()) {
    figures.error = "cannot open " + path;
    return figures;
  }
  std::vector<double> times;
  const TFrame status = BuildQueryStatusFrame();
  for (int i = 0; i < round_trips; ++i) {
    // Each time covers the write and the wait for the status answer. A short write or a missing
    // answer ends the whole run with roundTrips still 0.
    const auto start = Clock::now();
    if (port.Write(status, kWriteLimit) != static_cast<std::int32_t>(kReportSize) ||
        !ReadUntil(port, kMsgStatus)) {
      figures.error = "status round trip failed";
      return figures;
    }
    times.push_back(Us(Clock::now() - start));
  }
  // Sorted so that the median is times[size/2]. With 200 samples that is index 100, the upper of
  // the two middle values.
  std::sort(times.begin(), times.end());
  figures.roundTrips = round_trips;
  if (!times.empty()) {
    double sum = 0;
    for (const double t : times) sum += t;
    figures.roundTripMeanUs = sum / static_cast<double>(times.size());
    figures.roundTripMedianUs = times[times.size() / 2];
    figures.roundTripMaxUs = times.back();
  }
  const std::vector<TFrame> frames = LargestScriptFrames();
  double script_total_ms = 0;
  // A timed script write spans every frame plus the wait for its answer.
  for (int i = 0; i < script_writes; ++i) {
    const auto start = Clock::now();
    for (const TFrame& frame : frames) {
      if (port.Write(frame, kWriteLimit) != static_cast<std::int32_t>(kReportSize)) {
        figures.error = "script frame not written";
        return figures;
      }
    }
    const std::optional<THIDbuffer> answer = ReadUntil(port, kMsgScriptWritten, kScriptAnswerLimit);
    if (!answer) {
      figures.error = "no MsgScriptWritten";
      return figures;
    }
    if (ScriptWrittenText(*answer) != WholeScriptAnswer()) {
      figures.error = "frames lost: the device answered " + ScriptWrittenText(*answer);
      return figures;
    }
    // Microseconds divided by 1000 give milliseconds.
    script_total_ms += Us(Clock::now() - start) / 1000.0;
  }
  port.Close();
  figures.scriptWrites = script_writes;
  figures.scriptFrames = static_cast<int>(frames.size());
  // With zero script writes the mean stays 0.
  if (script_writes > 0) figures.scriptWriteMeanMs = script_total_ms / script_writes;
  return figures;
}

std::string FiguresLine(const std::string& stack, const HidFigures& figures) {
  // A run that failed before any round trip was counted prints only the error. A later failure
  // prints the figures with the error appended.
  if (!figures.error.empty() && figures.roundTrips == 0) return stack + " error: " + figures.error;
  // snprintf cuts the figures at 255 characters.
  char line[256];
  std::snprintf(line, sizeof line,
                " round_trip_us mean=%.1f median=%.1f max=%.1f n=%d"
                " script_write_ms mean=%.1f frames=%d n=%d",
                figures.roundTripMeanUs, figures.roundTripMedianUs, figures.roundTripMaxUs,
                figures.roundTrips, figures.scriptWriteMeanMs, figures.scriptFrames,
                figures.scriptWrites);
  std::string text = stack + line;
  if (!figures.error.empty()) text += " error: " + figures.error;
  return text;
}

}  // namespace zek::figures
