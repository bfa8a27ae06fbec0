// The reports that tell a host nothing is held any more. Built here alone, whoever
// lets go: the end of direct control, a group member unchecked while driven, the
// tool after a dropped report.
#pragma once

#include <vector>

#include "emulhid/emul_hid.h"
#include "emulhid/report_bytes.h"

namespace zek {

// The report of kind (kReportKeyboard …) with no key, button or consumer usage, and
// a touch contact lifted where `hid` last put it. Built from empty tables: hid's
// own stay as they are. Empty for an unknown kind.
ReportBytes ReleasedReport(int kind, const EmulHid& hid);

// What a target driven from `hid` is sent when forwarding to it ends: the keyboard's
// report always, the mouse's when it was sent mouse reports, the touch's when it was
// sent touch reports; in that order.
std::vector<ReportBytes> ReleasedReports(const EmulHid& hid, bool mouseSent, bool touchSent);

}  // namespace zek
