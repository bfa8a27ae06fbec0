/*
 * Builds and runs the panel on the UI thread. It installs the crash report, then stops if another
 * instance already runs. It then gives the window, hook, foreground, script file and group store
 * systems to one PanelController and creates the window. It attaches the message dispatcher to the
 * window handle and returns whatever the message loop returns. Device work reaches the UI thread
 * through the dispatcher: the window's wake callback runs pending work inside the controller's
 * timed runs, and each tick calls RetryOwedWake.
 */
#include "platform/windows/app/panel_program.h"

#include <windows.h>

#include "common/texts.h"
#include "platform/windows/app/crash_report.h"
#include "platform/windows/app/win_script_file_reader.h"
#include "platform/windows/io/panel_data_folder.h"
#include "platform/windows/io/screen_metrics.h"
#include "platform/windows/io/single_instance.h"
#include "platform/windows/io/thread_priority.h"
#include "platform/windows/io/win_foreground_system.h"
#include "platform/windows/io/win_hook_system.h"
#include "platform/windows/io/window_message_dispatcher.h"
#include "platform/windows/window/view_preference.h"
#include "platform/windows/window/wide_text.h"
#include "ui/panel_controller.h"

namespace zek::win {

int RunPanelProgram(const DeviceSource& devices,
                    const std::function<void(MainWindow&)>& on_created) {
  InstallCrashReport();
  // A second start exits with 0 and makes no window.
  if (ClaimSingleInstance() == InstanceStart::kAlreadyRunning) return 0;

  // Declared first, so destroyed last: readers that outlive the window still post
  // into its queue.
  WindowMessageDispatcher dispatcher(MainWindow::kWakeMessage);
  MainWindow window;
  WinHookSystem hooks;
  WinForegroundSystem foreground;
  WinScriptFileReader files;
  // The group file lives in the panel data folder derived from the exe folder, under the name the
  // device source supplies.
  GroupStoreFile group_store(PanelDataFolder(ExeFolder()), devices.groupFileName);
  // Takes references to the systems declared above, so they must be declared first and outlive the
  // controller.
  PanelController controller(
      window, window.status_timer(),
      PanelSeams{.engine = DeviceEngineSeams{.hidApi = devices.api,
                                             .enumerateDevices = {},
                                             .makePort = devices.makePort,
                                             .clock = nullptr,
                                             .raiseThreadPriority = RaiseToTimeCritical,
                                             .dispatcher = dispatcher.Dispatcher()},
                 .hooks = hooks,
                 .files = files,
                 .screenSize = PrimaryScreenSize,
                 .foreground = &foreground,
                 .groupStore = &group_store});
  window.RememberViewIn(DefaultViewPreferencePath());
  // Device messages are UI-thread steps too: the hook watchdog times them.
  window.Create(controller, [&dispatcher, &controller] {
    // RunTimed lets the watchdog time pending device work like any other UI step.
    controller.RunTimed([&dispatcher] { dispatcher.RunPending(); });
  });
  // Only possible after Create, once the window handle exists.
  dispatcher.AttachWindow(window.handle());
  window.SetOnTick([&dispatcher] { dispatcher.RetryOwedWake(); });
  if (on_created) on_created(window);
  RaiseTestCrashIfAsked();
  return window.RunMessageLoop();
}

void ShowFatalError(const char* text) {
  // Has no owner window, so it can show before the main window exists or after it has gone.
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(texts::kAppTitle).c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace zek::win
