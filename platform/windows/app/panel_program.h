// The program's start, shared by the panel and its demo: the single-instance rule,
// then the main window with its behaviour, then the message loop.
#pragma once

#include <functional>

#include "core/hid_api.h"
#include "core/hid_port.h"
#include "platform/windows/io/group_store_file.h"
#include "platform/windows/window/main_window.h"

namespace zek::win {

// Where the devices come from: hid.dll and real ports, or simulated devices.
struct DeviceSource {
  HidApi api;
  HidPortFactory makePort;
  // The file in the panel's data folder that keeps the group of these devices.
  const wchar_t* groupFileName = kGroupFileName;
};

// Returns the process's exit code. A second instance ends at once, after showing
// the first one's window. `on_created` runs once the main window exists.
int RunPanelProgram(const DeviceSource& devices,
                    const std::function<void(MainWindow&)>& on_created = {});

// The last resort of WinMain: an error that escaped everything else.
void ShowFatalError(const char* text);

}  // namespace zek::win
