// zek-tool's entry point: the arguments as UTF-8, then RunZekTool with the
// platform's devices (the panel's hid.dll binding on Windows, hidapi on Linux).
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/zek_tool.h"

#ifdef _WIN32
#include <windows.h>

#include "common/utf.h"
#include "platform/windows/io/load_hid_api.h"
#include "platform/windows/io/win_hid_port.h"
#include "platform/windows/io/win_node_access.h"
#include "tools/console_control.h"
#include "tools/console_stream.h"
#else
#include "platform/linux/linux_tool_backend.h"
#include "tools/serve/end_signal.h"
#endif

#ifdef _WIN32

// Wide arguments, so that file names outside the ANSI code page survive. Output
// goes to a console as UTF-16 and elsewhere as UTF-8; the console's code page is
// left as it is, since the batch file that called the tool reads its later lines
// in it.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring wide(argv[i]);
    args.push_back(zek::Utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
  }
  // Ctrl+C, closing the console, signing out: keys held on a host are let go first.
  static_cast<void>(zek::InstallConsoleRelease());
  const zek::win::HidLibraries libraries;
  zek::ToolDeviceBackend backend;
  backend.enumerate = zek::HidApiEnumerator(libraries.Api());
  backend.makePort = zek::win::WinHidPortFactory(libraries.Api());
  backend.checkAccess = [](const std::string& path) {
    return zek::win::HidPathAccessProblem(path);
  };
  zek::ConsoleStreamBuf out_buffer(zek::StdHandleSink(STD_OUTPUT_HANDLE));
  zek::ConsoleStreamBuf err_buffer(zek::StdHandleSink(STD_ERROR_HANDLE));
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  err.setf(std::ios::unitbuf);  // as std::cerr: nothing waits in a buffer
  const int exit_code = zek::RunZekTool(args, out, err, backend);
  out.flush();
  return exit_code;
}
#else
int main(int argc, char** argv) {
  // Ctrl+C, SIGTERM: keys, buttons and a touch contact held on a host are let go first.
  zek::serve::InstallEndSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zek::RunZekTool(args, std::cout, std::cerr, zek::lnx::LinuxToolBackend());
}
#endif
