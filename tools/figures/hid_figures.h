// Figures of the HID path, measured the same way on any HidPort: the status round
// trip (CmdQueryStatus written, MsgStatus read back) and the largest script write
// (891 records in 128 CmdWriteScript frames, until MsgScriptWritten). A
// benchmark-style run for the end-to-end guest, never a test.
#pragma once

#include <string>
#include <vector>

#include "core/hid_port.h"
#include "protocol/frame.h"

namespace zek::figures {

struct HidFigures {
  std::string error;  // empty: measured
  int roundTrips = 0;
  double roundTripMeanUs = 0;
  double roundTripMedianUs = 0;
  double roundTripMaxUs = 0;
  int scriptWrites = 0;
  int scriptFrames = 0;
  double scriptWriteMeanMs = 0;
};

// 890 lines and the end record: 891 records, 128 frames.
std::vector<TFrame> LargestScriptFrames();

HidFigures MeasureHidFigures(HidPort& port, const std::string& path, int round_trips,
                             int script_writes);

// One line: "<stack> round_trip_us mean=… median=… max=… n=… script_write_ms mean=… frames=… n=…"
std::string FiguresLine(const std::string& stack, const HidFigures& figures);

}  // namespace zek::figures
