// The demo's second window: what each simulated device's Bluetooth hosts see
// (keys held, pointer, buttons, wheel, touch, last media key), one line per host,
// scrolling, refreshed a few times a second, so that direct control and scripts
// can be watched without hardware.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_device.h"

namespace zek::win {

class DemoHostView {
 public:
  explicit DemoHostView(std::vector<std::shared_ptr<sim::SimDevice>> devices);
  ~DemoHostView();
  DemoHostView(const DemoHostView&) = delete;
  DemoHostView& operator=(const DemoHostView&) = delete;

  // Opens the window beside `owner`, owned by it (closed with it).
  void Create(HWND owner);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Refresh();

  std::vector<std::shared_ptr<sim::SimDevice>> devices_;
  HWND hwnd_ = nullptr;
  HWND text_ = nullptr;
  HFONT font_ = nullptr;
  std::string shown_;
};

}  // namespace zek::win
