// Windows taking the keyboard away, as the real window hears of it: the end of the
// session (which may end the process without WM_CLOSE) and a change of the
// session. A key held through the desktop's real low-level hook is released on the
// lead's and the member's hosts; the end of the session is answered only once it
// has been.
#include <windows.h>

#include <algorithm>
#include <ostream>

#include "platform/windows/app/tests/program_fixture.h"

namespace zek::win::apptest {
namespace {

constexpr Key kKeyA = {'A', 0x1E};
constexpr std::uint8_t kUsageA = 4;
// WTS_SESSION_LOCK: the session was locked.
constexpr WPARAM kSessionLock = 0x7;

struct Notice {
  const char* name;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool releasedOnReturn;  // every host holds nothing once SendMessage returns
  LRESULT answer;
};

void PrintTo(const Notice& n, std::ostream* out) {
  *out << n.name;
}

class SessionEndTest : public ProgramTest, public ::testing::WithParamInterface<Notice> {
 protected:
  bool AllHosts(bool (*holds)(const sim::VirtualHostState&)) const {
    return std::all_of(devices_.begin(), devices_.end(), [&](const auto& d) {
      for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
        if (!holds(d->Host(slot))) return false;
      }
      return true;
    });
  }
  static bool HoldsA(const sim::VirtualHostState& host) {
    return host.keys == std::set<std::uint8_t>{kUsageA};
  }
  static bool HoldsNothing(const sim::VirtualHostState& host) {
    return host.keys.empty() && host.modifiers == 0 && host.buttons == 0;
  }
};

TEST_P(SessionEndTest, EveryHostHearsTheKeyHeldReleased) {
  const Notice& notice = GetParam();
  OpenGroupWithDirectControl(2);

  SendKey(kKeyA, false);
  ASSERT_TRUE(PumpUntil([&] { return AllHosts(HoldsA); }));

  const LRESULT answer =
      SendMessageW(window_->handle(), notice.message, notice.wparam, notice.lparam);

  EXPECT_EQ(answer, notice.answer);
  if (notice.releasedOnReturn) {
    EXPECT_TRUE(AllHosts(HoldsNothing)) << "released before the answer";
  }
  EXPECT_TRUE(PumpUntil([&] { return AllHosts(HoldsNothing); }));
  SendKey(kKeyA, true);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, SessionEndTest,
    ::testing::Values(
        // name, message, wParam, lParam, released on return, answer
        Notice{"QueryEndSession", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, true, TRUE},
        Notice{"EndSession", WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, true, 0},
        Notice{"SessionLocked", WM_WTSSESSION_CHANGE, kSessionLock, 0, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek::win::apptest
