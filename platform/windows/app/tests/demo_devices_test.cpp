// The built demo started with a device count: its tree shows that many device
// nodes, each under its own numbered name, and its host monitor one line per
// host; a count out of range is refused in one box naming the value, and the
// demo ends with the command line's error code.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "platform/windows/testing/program_process.h"
#include "platform/windows/wide_text.h"
#include "sim/sim_device.h"

namespace zek::win {
namespace {

using zek::win::testing::BesideThisTest;
using zek::win::testing::MainWindowOf;
using zek::win::testing::Process;
using zek::win::testing::WaitUntil;
using zek::win::testing::WindowsOf;

constexpr DWORD kBadCommandLine = 2;
constexpr int kTextChars = 128;

HWND ChildOfClass(HWND parent, const wchar_t* class_name) {
  struct Search {
    const wchar_t* class_name;
    HWND found;
  } search{class_name, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) != s->class_name) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The texts of the tree's top-level nodes. The tree lives in the demo's process,
// so the item record and its text buffer are placed there.
std::vector<std::wstring> DeviceNodes(HWND tree, DWORD process_id) {
  std::vector<std::wstring> nodes;
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (process == nullptr) return nodes;
  constexpr SIZE_T kBytes = sizeof(TVITEMW) + kTextChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  auto* remote_text = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
       remote != nullptr && item != nullptr;
       item = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = remote_text;
    query.cchTextMax = kTextChars;
    wchar_t text[kTextChars] = {};
    WriteProcessMemory(process, remote, &query, sizeof query, nullptr);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, remote_text, text, sizeof text - sizeof(wchar_t), nullptr);
    nodes.emplace_back(text);
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return nodes;
}

std::wstring NumberedName(int number) {
  return (number < 10 ? L"ZEK-SIM-0" : L"ZEK-SIM-") + std::to_wstring(number);
}

struct CountCase {
  const char* name;
  const wchar_t* arguments;
  int devices;
};

const CountCase kCountCases[] = {
    {"TwoByDefault", L"", 2},
    {"ThirtyTwo", L"--devices 32", 32},
};

class DemoDevicesTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(DemoDevicesTest, TreeShowsEveryDeviceAndTheMonitorOneLinePerHost) {
  const CountCase& c = GetParam();
  Process demo(BesideThisTest(ZEK_DEMO_RELATIVE_PATH), c.arguments);
  ASSERT_TRUE(demo.started());
  HWND window = nullptr;
  HWND tree = nullptr;
  // The window exists a moment before its controls do.
  ASSERT_TRUE(WaitUntil([&] {
    window = MainWindowOf(demo.id());
    tree = window != nullptr ? ChildOfClass(window, WC_TREEVIEWW) : nullptr;
    return tree != nullptr;
  }));

  // Every device has its node, in order. A node shows the product and serial until
  // the device's settings answer names it; on a loaded machine that answer can be
  // late, so either text of the device counts, and the names are waited for.
  std::vector<std::wstring> nodes;
  const auto is_device = [](const std::wstring& node, int number) {
    std::wstring serial = std::to_wstring(number);
    serial.insert(0, 4 - serial.size(), L'0');
    return node == NumberedName(number) || node.ends_with(L"-ZEKSIM" + serial);
  };
  const auto all_named = [&] {
    for (int number = 1; number <= c.devices; ++number) {
      if (nodes[number - 1] != NumberedName(number)) return false;
    }
    return true;
  };
  WaitUntil([&] {
    nodes = DeviceNodes(tree, demo.id());
    return nodes.size() == static_cast<std::size_t>(c.devices) && all_named();
  });
  ASSERT_EQ(nodes.size(), static_cast<std::size_t>(c.devices));
  int named = 0;
  for (int number = 1; number <= c.devices; ++number) {
    EXPECT_TRUE(is_device(nodes[number - 1], number)) << nodes[number - 1];
    if (nodes[number - 1] == NumberedName(number)) ++named;
  }
  EXPECT_GT(named, 0) << "the devices' numbered names reach the tree";

  const std::vector<HWND> views = WindowsOf(demo.id(), L"ZekDemoHostView");
  ASSERT_EQ(views.size(), 1u);
  HWND monitor = ChildOfClass(views.front(), L"Edit");
  ASSERT_NE(monitor, nullptr);
  // The last line ends with CR LF, so the edit counts one empty line after it.
  EXPECT_EQ(SendMessageW(monitor, EM_GETLINECOUNT, 0, 0), c.devices * sim::kSimSlotCount + 1);

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(demo.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, DemoDevicesTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoDevicesRefusal, ACountOutOfRangeIsNamedInOneBoxAndEndsTheDemo) {
  Process demo(BesideThisTest(ZEK_DEMO_RELATIVE_PATH), L"--devices 33");
  ASSERT_TRUE(demo.started());
  constexpr int kBoxTextId = 0xFFFF;  // the message box's static text
  std::vector<HWND> boxes;
  wchar_t text[512] = {};
  // The box exists a moment before its text is set.
  ASSERT_TRUE(WaitUntil([&] {
    boxes = WindowsOf(demo.id(), L"#32770");
    return !boxes.empty() && GetWindowTextW(GetDlgItem(boxes.front(), kBoxTextId), text, 512) > 0;
  }));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(MainWindowOf(demo.id()), nullptr) << "no panel starts";
  EXPECT_EQ(std::wstring(text), Wide(texts::kDemoBadDeviceCount) + L"33");
  PostMessageW(boxes.front(), WM_COMMAND, IDOK, 0);
  DWORD code = 0;
  ASSERT_TRUE(demo.WaitForExit(code));
  EXPECT_EQ(code, kBadCommandLine);
}

}  // namespace
}  // namespace zek::win
