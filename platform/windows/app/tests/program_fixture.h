// The program as RunPanelProgram puts it together — the real MainWindow, the
// PanelController, the window-message dispatcher and the real low-level hooks —
// on simulated devices, without its message loop: the test thread is the UI
// thread and pumps messages until what it waits for holds.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/windows/app/win_script_file_reader.h"
#include "platform/windows/io/win_foreground_system.h"
#include "platform/windows/io/win_hook_system.h"
#include "platform/windows/io/window_message_dispatcher.h"
#include "platform/windows/window/main_window.h"
#include "platform/windows/window/tests/window_test_support.h"
#include "sim/sim_device.h"
#include "ui/panel_controller.h"

namespace zek::win::apptest {

// The tab of the direct-control page.
inline constexpr int kDirectPage = 1;

// A key as SendInput injects it: through the desktop's low-level hooks.
struct Key {
  WORD virtual_key;
  WORD scan_code;
};
inline constexpr Key kLeftCtrl = {VK_LCONTROL, 0x1D};
inline constexpr Key kLeftShift = {VK_LSHIFT, 0x2A};
inline constexpr Key kF12 = {VK_F12, 0x58};
void SendKey(Key key, bool release);

using Bytes = std::vector<std::uint8_t>;
using testing::SeenWindow;

// One tree item as the tree control holds it.
struct ItemView {
  std::string text;
  int image = -1;
  int selected_image = -1;
  friend bool operator==(const ItemView&, const ItemView&) = default;
};

// A device node with its slot nodes.
struct DeviceView {
  ItemView node;
  std::vector<ItemView> slots;
  friend bool operator==(const DeviceView&, const DeviceView&) = default;
};

std::ostream& operator<<(std::ostream& out, const ItemView& item);
std::ostream& operator<<(std::ostream& out, const DeviceView& device);

// Every root item and its children, read with TreeView_GetItem.
std::vector<DeviceView> ReadTree(HWND tree);
// Root item `device`, or its child `slot` when slot >= 0; null when absent.
HTREEITEM TreeItemAt(HWND tree, int device, int slot = -1);
HTREEITEM SelectedItem(HWND tree);

// A step of a modal sequence: the window class to wait for and what to do with it.
struct DialogStep {
  const wchar_t* window_class;
  std::function<void(SeenWindow&)> act;
};

// On a helper thread: answers the modal windows the UI thread opens one after
// another (a menu, then a dialog, then a box), each once the one before has gone.
// Stops at the first that does not come; the UI thread takes the future's value
// after the action that opened them has returned.
std::future<std::vector<SeenWindow>> AnswerInTurn(DWORD ui_thread, std::vector<DialogStep> steps);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Closes the window as the operator would, frees the program in the order of
  // RunPanelProgram and waits until every reader it stopped has ended.
  void TearDown() override;

  // A simulated device plugged into the bus, with its slots as given.
  std::shared_ptr<sim::SimDevice> Plug(int number, const std::vector<sim::SimSlot>& slots = {});

  // Builds and creates the program's window with the devices plugged now.
  void Open();
  // Closes the window as the operator would and frees the program, as at the end
  // of a run; the devices stay plugged, so that Open starts the panel again.
  void CloseProgram();
  // Open, then wait until every device plugged has been admitted and its
  // configuration shown in the tree; forgets the frames of the start-up. The
  // status timer is switched off, so that only the test's actions send frames.
  void OpenServed();

  // Dispatches messages until done() holds; false if it still does not after a
  // generous limit — a guard against a hang, not a measurement.
  bool PumpUntil(const std::function<bool()>& done);
  void Pump() { testing::PumpMessages(*window_); }

  HWND Control(ControlId id) const { return window_->control(id); }
  HWND Tree() const { return Control(ControlId::Tree); }
  // A real click (button-down and button-up) at the centre of a tree item's text.
  void ClickItem(HTREEITEM item, bool right = false);
  // A real click on the check box of device node `device` (group membership).
  void ClickBox(int device);
  // A real click on a control, then its messages dispatched.
  void ClickControl(ControlId id);
  // Brings a page of the tab control up with a real click on its tab.
  void ShowPage(int index);
  // Devices 1 … count plugged and served, every box checked (the first device node
  // is selected: it leads, to every slot), direct control switched on.
  void OpenGroupWithDirectControl(int count);

  // The frames a device received, each cut to report ID, code, length, payload
  // and check byte.
  static std::vector<Bytes> Frames(const sim::SimDevice& device);
  void ForgetFrames();

  bool Served(const sim::SimDevice& device) const;

  DWORD ui_thread_ = GetCurrentThreadId();
  std::vector<std::shared_ptr<sim::SimDevice>> devices_;

  // Members in the order of RunPanelProgram's locals: the dispatcher outlives the
  // window, since readers that outlive the window still post into its queue.
  std::unique_ptr<WindowMessageDispatcher> dispatcher_;
  std::unique_ptr<MainWindow> window_;
  WinHookSystem hooks_;
  WinForegroundSystem foreground_;
  WinScriptFileReader files_;
  // Set before Open to keep the group between runs.
  GroupStore* group_store_ = nullptr;
  std::unique_ptr<PanelController> controller_;
};

}  // namespace zek::win::apptest
