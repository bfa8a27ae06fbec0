#include "direct/released_reports.h"

#include <cstddef>
#include <cstdint>

namespace zek {
namespace {

// The value of usage among hid's touch entries; 0 when it is absent.
std::int32_t TouchValue(const EmulHid& hid, std::int32_t usage) {
  for (std::int32_t i = 0; i < hid.TouchCount(); ++i) {
    const TUsageValue& entry = hid.TouchList()[static_cast<std::size_t>(i)];
    if (entry.usage == usage) return entry.value;
  }
  return 0;
}

}  // namespace

ReportBytes ReleasedReport(int kind, const EmulHid& hid) {
  EmulHid released;
  if (kind == kReportTouch) {
    // The contact lifts where it was.
    released.TouchSet(kUsageX, TouchValue(hid, kUsageX));
    released.TouchSet(kUsageY, TouchValue(hid, kUsageY));
  }
  return released.BuildReport(kind);
}

std::vector<ReportBytes> ReleasedReports(const EmulHid& hid, bool mouseSent, bool touchSent) {
  std::vector<ReportBytes> reports{ReleasedReport(kReportKeyboard, hid)};
  if (mouseSent) reports.push_back(ReleasedReport(kReportMouse, hid));
  if (touchSent) reports.push_back(ReleasedReport(kReportTouch, hid));
  return reports;
}

}  // namespace zek
