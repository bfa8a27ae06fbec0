// The built demo with 32 devices in the compact view: at least 16 devices in view
// in the 800 × 600 window and 30 in the window maximised at 1920 × 1080, counted
// with TVM_GETVISIBLECOUNT while every device shows one row; a screenshot of each
// beside the test (rack_view_*.bmp); the choice kept across starts in the file
// beside the demo.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows/testing/program_process.h"
#include "platform/windows/window/view_menu.h"

namespace zek::win {
namespace {

namespace fs = std::filesystem;
using zek::win::testing::BesideThisTest;
using zek::win::testing::MainWindowOf;
using zek::win::testing::Process;
using zek::win::testing::WaitUntil;

constexpr int kDevices = 32;
constexpr int kNodesPerDevice = 4;  // the device and its three slots
constexpr int kInTheWindow = 16;
constexpr int kMaximised = 30;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kTextChars = 128;
constexpr WORD kBitsPerPixel = 24;
constexpr WORD kBitmapMagic = 0x4D42;  // "BM"

fs::path ViewFile() {
  return BesideThisTest(ZEK_DEMO_RELATIVE_PATH).parent_path() / L"zek-panel-view.ini";
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<HTREEITEM> Roots(HWND tree) {
  std::vector<HTREEITEM> roots;
  for (HTREEITEM item = TreeView_GetRoot(tree); item != nullptr;
       item = TreeView_GetNextSibling(tree, item)) {
    roots.push_back(item);
  }
  return roots;
}

int OpenDevices(HWND tree) {
  int open = 0;
  for (HTREEITEM item : Roots(tree)) {
    if (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) ++open;
  }
  return open;
}

// An item's text; the tree lives in the demo's process, so the record and its
// buffer are placed there.
std::wstring ItemText(HWND tree, DWORD process_id, HTREEITEM item) {
  std::wstring result;
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (process == nullptr) return result;
  constexpr SIZE_T kBytes = sizeof(TVITEMW) + kTextChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote != nullptr) {
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
    query.cchTextMax = kTextChars;
    wchar_t text[kTextChars] = {};
    WriteProcessMemory(process, remote, &query, sizeof query, nullptr);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, query.pszText, text, sizeof text - sizeof(wchar_t), nullptr);
    result = text;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return result;
}

// The window as the screen shows it, as a 24-bit bottom-up BMP.
bool SaveScreenshot(HWND window, const fs::path& file) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT rect{};
  GetWindowRect(window, &rect);
  // A maximised window's frame lies beyond the screen's edges, where there is
  // nothing to copy.
  const RECT screen_rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&rect, &rect, &screen_rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as the file keeps it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = kBitsPerPixel;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  const DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3u;  // rows padded to 4 bytes
  const DWORD pixels = row * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = kBitmapMagic;
  header.bfOffBits = sizeof(header) + sizeof(info.bmiHeader);
  header.bfSize = header.bfOffBits + pixels;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), pixels);
  const bool written = static_cast<bool>(out.flush());
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied && written;
}

class DemoRackViewTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove(ViewFile(), ignored_); }
  void TearDown() override { fs::remove(ViewFile(), ignored_); }

  // The demo started with 32 devices, each with its nodes in the tree.
  void Start() {
    demo_ = std::make_unique<Process>(BesideThisTest(ZEK_DEMO_RELATIVE_PATH),
                                      L"--devices " + std::to_wstring(kDevices));
    ASSERT_TRUE(demo_->started());
    ASSERT_TRUE(WaitUntil([&] {
      window_ = MainWindowOf(demo_->id());
      tree_ = window_ != nullptr ? FindWindowExW(window_, nullptr, WC_TREEVIEWW, nullptr) : nullptr;
      return tree_ != nullptr &&
             TreeView_GetCount(tree_) == static_cast<UINT>(kDevices * kNodesPerDevice);
    }));
  }
  void Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(demo_->WaitForExit(code));
    EXPECT_EQ(code, 0u);
    demo_.reset();
  }
  void SwitchView() { SendMessageW(window_, WM_SYSCOMMAND, kCompactViewCommand, 0); }
  int VisibleCount() const {
    return static_cast<int>(SendMessageW(tree_, TVM_GETVISIBLECOUNT, 0, 0));
  }
  // The last device's row, once its name and summary are in.
  bool LastRowComplete() const {
    const std::wstring text = ItemText(tree_, demo_->id(), Roots(tree_).back());
    return text.starts_with(L"ZEK-SIM-32") && text.find(L"主机") != std::wstring::npos;
  }

  std::unique_ptr<Process> demo_;
  HWND window_ = nullptr;
  HWND tree_ = nullptr;
  std::error_code ignored_;
};

TEST_F(DemoRackViewTest, ThirtyTwoDevicesInTheCompactViewFitTheWindowAndTheChoiceIsKept) {
  Start();
  const int full_rows = VisibleCount();
  EXPECT_EQ(OpenDevices(tree_), kDevices) << "the full view shows every device's slots";

  SwitchView();
  ASSERT_EQ(OpenDevices(tree_), 0) << "one row per device";
  ASSERT_TRUE(WaitUntil([&] { return LastRowComplete(); }));
  const int in_window = VisibleCount();
  RECT window{};
  GetWindowRect(window_, &window);
  std::printf("full view: %d rows (%d devices); compact view: %d devices in %ldx%ld\n", full_rows,
              full_rows / kNodesPerDevice, in_window, window.right - window.left,
              window.bottom - window.top);
  EXPECT_GE(in_window, kInTheWindow);
  EXPECT_TRUE(SaveScreenshot(window_, BesideThisTest("rack_view_800x600.bmp")));

  ShowWindow(window_, SW_MAXIMIZE);
  ASSERT_TRUE(WaitUntil([&] {
    GetWindowRect(window_, &window);
    return IsZoomed(window_) && window.right - window.left >= kScreenWidth;
  }));
  const int maximised = VisibleCount();
  std::printf("compact view maximised: %d devices in %ldx%ld of a %dx%d screen\n", maximised,
              window.right - window.left, window.bottom - window.top, GetSystemMetrics(SM_CXSCREEN),
              GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreenHeight);
  EXPECT_GE(maximised, kMaximised);
  EXPECT_TRUE(SaveScreenshot(window_, BesideThisTest("rack_view_maximised.bmp")));
  Close();
  EXPECT_EQ(FileText(ViewFile()), "compact=1\r\n");

  // The next start opens compact; switched back, the full view is kept.
  Start();
  EXPECT_EQ(OpenDevices(tree_), 0);
  SwitchView();
  EXPECT_EQ(OpenDevices(tree_), kDevices);
  EXPECT_EQ(VisibleCount(), full_rows);
  Close();
  EXPECT_EQ(FileText(ViewFile()), "compact=0\r\n");
}

}  // namespace
}  // namespace zek::win
