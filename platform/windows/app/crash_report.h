// The program's last resort: an exception nothing handled writes a minidump to
// "<local application data>\zek-panel\crashes", tells the operator the file's
// name in one message box, and ends the process.
//
// Everything the report needs is made ready at start-up (dbghelp and its
// MiniDumpWriteDump, the crash folder, the dump's name, the box's texts, and a
// reporter thread of its own): the failing thread may have no stack left (a stack
// overflow) or a heap that cannot allocate (a corrupted heap), so it only stops
// the hooks from claiming input, wakes the reporter and waits for it, then shows
// the prepared box. After a stack overflow, which leaves no stack for a box, the
// reporter ends the failing thread and shows the box itself. The folder keeps the
// newest kKeptDumps dumps.
#pragma once

#include <cstddef>
#include <string_view>

namespace zek::win {

inline constexpr std::size_t kKeptDumps = 10;

// The hidden trigger of the crash test: an environment variable that must hold
// this exact value, optionally followed by one of the kind suffixes below. No
// control, menu, key, script or file of the panel sets an environment variable,
// so the operator cannot reach it from the interface.
inline constexpr std::wstring_view kTestCrashVariable = L"ZEK_PANEL_TEST_CRASH";
inline constexpr std::wstring_view kTestCrashCookie = L"b3f1c9e4-57a2-4d0e-9c61-crash-test";
// The cookie alone raises kTestCrashCode, which is then the process's exit code.
inline constexpr unsigned long kTestCrashCode = 0xE0C0DE01;
// Unbounded recursion on the UI thread: ends with STATUS_STACK_OVERFLOW.
inline constexpr std::wstring_view kTestCrashStackOverflow = L":stack-overflow";
// A double free, then STATUS_HEAP_CORRUPTION as the heap reports it.
inline constexpr std::wstring_view kTestCrashHeapCorruption = L":heap-corruption";
inline constexpr unsigned long kStackOverflowCode = 0xC00000FD;
inline constexpr unsigned long kHeapCorruptionCode = 0xC0000374;

// Prepares the report and installs the handler; call once, first thing, on the
// UI thread.
void InstallCrashReport();

// Crashes as the test trigger asks when it is set; otherwise does nothing.
void RaiseTestCrashIfAsked();

}  // namespace zek::win
