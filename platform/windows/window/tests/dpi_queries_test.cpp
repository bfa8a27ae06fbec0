// The DPI questions with and without the Windows 10 functions: where Windows lacks
// them (Windows 7 to 10 1511), the answers come from the older calls at the system
// DPI and agree with what the newer functions say for a window at that DPI.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/window/dpi_queries.h"
#include "platform/windows/window/tests/window_test_support.h"

namespace zek::win::testing {
namespace {

class DpiQueriesTest : public ::testing::Test, public WindowFixture {
 protected:
  const DpiQueries without_{DpiFunctions{}};
  const DpiQueries with_{DpiFunctions::FromUser32()};
};

TEST_F(DpiQueriesTest, ThisWindowsHasAllFourFunctions) {
  const DpiFunctions functions = DpiFunctions::FromUser32();
  EXPECT_NE(functions.GetDpiForSystem, nullptr);
  EXPECT_NE(functions.GetDpiForWindow, nullptr);
  EXPECT_NE(functions.GetSystemMetricsForDpi, nullptr);
  EXPECT_NE(functions.AdjustWindowRectExForDpi, nullptr);
}

TEST_F(DpiQueriesTest, WithoutTheFunctionsTheSystemDpiComesFromAScreenDc) {
  HDC screen = GetDC(nullptr);
  const int logical = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(without_.SystemDpi(), logical);
  EXPECT_EQ(without_.SystemDpi(), with_.SystemDpi());
  EXPECT_EQ(without_.WindowDpi(hwnd()), without_.SystemDpi());
  EXPECT_EQ(with_.WindowDpi(hwnd()), with_.SystemDpi());   // the window is on that monitor
  EXPECT_EQ(with_.WindowDpi(nullptr), with_.SystemDpi());  // not a window
}

TEST_F(DpiQueriesTest, WithoutTheFunctionsMetricsScaleFromTheSystemDpi) {
  const int system = without_.SystemDpi();
  for (int index : {SM_CXICON, SM_CXSMICON, SM_CYCAPTION}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(without_.SystemMetric(index, system), GetSystemMetrics(index));
    EXPECT_EQ(without_.SystemMetric(index, system), with_.SystemMetric(index, system));
    EXPECT_EQ(without_.SystemMetric(index, 2 * system), 2 * GetSystemMetrics(index));
  }
}

TEST_F(DpiQueriesTest, WithoutTheFunctionsTheFrameIsTheSystemDpisFrame) {
  constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
  const RECT client{0, 0, 320, 200};
  const RECT old_way = without_.OuterRect(client, kStyle, kExStyle, without_.SystemDpi());
  const RECT new_way = with_.OuterRect(client, kStyle, kExStyle, with_.SystemDpi());
  EXPECT_LT(old_way.top, 0);  // a caption above the client area
  EXPECT_EQ(old_way.left, new_way.left);
  EXPECT_EQ(old_way.top, new_way.top);
  EXPECT_EQ(old_way.right, new_way.right);
  EXPECT_EQ(old_way.bottom, new_way.bottom);
}

}  // namespace
}  // namespace zek::win::testing
