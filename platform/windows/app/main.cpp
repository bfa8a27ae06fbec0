// zek-panel.exe: the panel with the devices Windows lists.
#include <windows.h>

#include <exception>

#include "platform/windows/app/operator_examples_win.h"
#include "platform/windows/app/panel_program.h"
#include "platform/windows/io/load_hid_api.h"
#include "platform/windows/io/win_hid_port.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    // Bound before anything else, released when the process ends.
    const zek::win::HidLibraries libraries;
    if (const auto code = zek::win::RunStartMenuCommand(GetCommandLineW())) return *code;
    zek::win::CopyExamplesForOperator();
    return zek::win::RunPanelProgram(
        {.api = libraries.Api(), .makePort = zek::win::WinHidPortFactory(libraries.Api())});
  } catch (const std::exception& error) {
    zek::win::ShowFatalError(error.what());
    return 1;
  }
}
