#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/windows/io/screen_metrics.h"
#include "platform/windows/io/thread_priority.h"

namespace zek::win {
namespace {

TEST(ThreadPriority, RaisesOnlyTheCallingThreadToTimeCritical) {
  int reader_priority = THREAD_PRIORITY_ERROR_RETURN;
  std::thread([&] {
    RaiseToTimeCritical();
    reader_priority = ::GetThreadPriority(::GetCurrentThread());
  }).join();
  EXPECT_EQ(reader_priority, THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_NE(::GetThreadPriority(::GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
}

TEST(ScreenMetrics, ThePrimaryScreenIsTheCurrentDisplayMode) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  ASSERT_TRUE(::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  const TScreenSize screen = PrimaryScreenSize();
  EXPECT_EQ(screen.width, static_cast<std::int32_t>(mode.dmPelsWidth));
  EXPECT_EQ(screen.height, static_cast<std::int32_t>(mode.dmPelsHeight));
  EXPECT_GT(screen.width, 0);
}

}  // namespace
}  // namespace zek::win
