// The program's last resort: an exception nothing handled writes a minidump to
// "<local application data>\zek-panel\crashes", tells the operator the file's
// name in one message box, and ends the process.
#pragma once

#include <string_view>

namespace zek::win {

// The hidden trigger of the crash test: an environment variable that must hold
// this exact value. No control, menu, key, script or file of the panel sets an
// environment variable, so the operator cannot reach it from the interface.
inline constexpr std::wstring_view kTestCrashVariable = L"ZEK_PANEL_TEST_CRASH";
inline constexpr std::wstring_view kTestCrashCookie = L"b3f1c9e4-57a2-4d0e-9c61-crash-test";
// The code of the exception the trigger raises, and so the process's exit code.
inline constexpr unsigned long kTestCrashCode = 0xE0C0DE01;

// Resolves the crash folder and installs the handler; call once, first thing.
void InstallCrashReport();

// Raises kTestCrashCode when the test trigger is set; otherwise does nothing.
void RaiseTestCrashIfAsked();

}  // namespace zek::win
