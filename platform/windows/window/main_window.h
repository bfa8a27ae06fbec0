// The panel's main window, class "TFormMain": every control of the layout, the
// Win32 side of PanelView, and the operator's actions passed on to PanelEvents.
//
// Use (WinMain):
//   MainWindow window;
//   Controller controller(window, window.status_timer(), ...);
//   window.Create(controller, [&] { dispatcher.Drain(); });
//   return window.RunMessageLoop();
// and give the UI dispatcher `[&window] { return window.PostWake(); }` as its wake.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/windows/window/help_menu.h"
#include "platform/windows/window/layout.h"
#include "platform/windows/window/session_notice.h"
#include "platform/windows/window/window_status_timer.h"
#include "ui/panel_events.h"
#include "ui/panel_view.h"

namespace zek::win {

class MainWindow final : public PanelView {
 public:
  // Posted to the window; its handler runs the wake callback on the UI thread.
  static constexpr UINT kWakeMessage = WM_APP + 1;
  // Posted when the operator flipped a tree node's check box (wparam: the node), so
  // that it is read once the tree has changed the box.
  static constexpr UINT kTreeCheckMessage = WM_APP + 2;

  MainWindow();
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The status poll timer; the behaviour may switch it before the window exists.
  StatusTimer& status_timer() { return timer_; }

  // Creates the window; `events.FormCreate` runs while it is created, once every
  // control exists. Then centres it on the desktop and shows it. `on_wake` runs on
  // the UI thread for every kWakeMessage. Throws std::runtime_error when Windows
  // refuses the window.
  void Create(PanelEvents& events, std::function<void()> on_wake = {},
              int show_command = SW_SHOWNORMAL);

  // Runs the message loop until the window has been closed; returns the quit code.
  int RunMessageLoop();

  // Keyboard navigation between the controls (Tab, Shift+Tab, Ctrl+Tab between the
  // pages). A message loop calls it before TranslateMessage; true: consumed.
  bool PreTranslateMessage(const MSG& message);

  // Any thread: posts kWakeMessage. False when the window is gone or its queue is full.
  bool PostWake() const;
  // Runs on the UI thread at every tick of the window's kHookWatchdogTick timer,
  // which runs from creation to destruction (retries a wake-up that failed).
  void SetOnTick(std::function<void()> on_tick) { on_tick_ = std::move(on_tick); }

  // How "帮助 (F1)" opens the guide; the shell's "open" unless a test replaces it.
  void SetDocumentOpener(DocumentOpener opener) { open_document_ = std::move(opener); }
  // The file that keeps the tree's view across starts; read now, written at each
  // switch. Set before Create; without it the view starts full and is not kept.
  void RememberViewIn(std::wstring file);
  // The operator's switch between the compact and the full view of the tree.
  void SetCompactView(bool compact);

  HWND handle() const { return hwnd_.load(); }
  HWND control(ControlId id) const;
  int dpi() const { return dpi_; }

  // PanelView.
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) override;
  void SetOuterSize(int width, int height) override;
  void SetMediaKeyCaption(int index, std::string_view caption) override;
  NodeId AddTreeNode(NodeId parent, std::string_view text) override;
  void DeleteTreeNode(NodeId node) override;
  void ClearTree() override;
  void SetTreeNodeText(NodeId node, std::string_view text) override;
  void SetTreeNodeImages(NodeId node, int image, int selected_image) override;
  void SelectTreeNode(NodeId node) override;
  NodeId SelectedTreeNode() const override;
  void RepaintTree() override;
  bool SwitchOn(Switch which) const override;
  void SetSwitchOn(Switch which, bool on) override;
  bool Checked(CheckBox which) const override;
  void SetChecked(CheckBox which, bool checked) override;
  void SetCheckBoxEnabled(CheckBox which, bool enabled) override;
  void SetHintVisible(bool visible) override;
  void SetHintText(std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void SetLoopCountText(std::string_view text) override;
  void ClearScriptList() override;
  void AddScriptListRow(const ScriptListRow& row) override;
  void SetDownloadEnabled(bool enabled) override;
  bool DownloadEnabled() const override;
  std::optional<std::vector<std::string>> InputQuery(
      std::string_view title, std::span<const std::string_view> prompts,
      std::span<const std::string> initial_texts) override;
  std::optional<std::string> ChooseScriptFile() override;
  PopupItem ShowDevicePopup(ScreenPoint at, bool auto_script_checked) override;
  void SetTreeNodeChecked(NodeId node, bool checked) override;
  void SetGroupCountText(std::string_view text) override;
  bool TreeCompact() const override;
  void SetSelectedSerialText(std::string_view text) override;

 private:
  enum class FontRole { Main, Label, Hint };

  // The window class of the two pages inside the tab control.
  static constexpr wchar_t kPageClass[] = L"ZekPanelPage";

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR subclass_id, DWORD_PTR self);

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // WM_COMMAND, WM_DRAWITEM from the controls of either page.
  bool HandleControlMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  void OnCommand(ControlId id, UINT code);
  void OnTreeButtonDown(UINT message, LPARAM lparam);
  // A click on a node's check box, or Space on the selected node: true when it
  // flips a box (the tree flips it; the event follows once it has).
  bool OnTreeCheckClick(LPARAM lparam);
  void OnTreeCheckFlipped(NodeId node);
  void OnDpiChanged(int dpi, const RECT& suggested);
  // The group menu and Ctrl+A in the tree, "关于" and "帮助 (F1)": true when handled.
  bool OnTreeMenuMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool OnSystemCommand(WPARAM command);
  void ShowAbout();
  void OpenGuide();
  // The compact view (main_window_compact.cpp).
  static constexpr int kFullTreeIndent = 35;
  static constexpr int kCompactTreeIndent = 19;
  static constexpr int kCompactPictureSize = 20;  // at 96 DPI
  void ApplyTreeLook();                           // style, pictures and indent of the view in use
  void ExpandForView();  // devices open in the full view, closed in the compact one
  void OnTreeInfoTip(NMTVGETINFOTIPW& tip);
  void LayoutStatusParts();

  void CreateControls();
  HWND AddControl(HWND parent, ControlId id, const wchar_t* window_class, std::string_view text,
                  DWORD style, DWORD ex_style, FontRole font);
  void CreateDpiResources();
  void ApplyDpiResources();
  void Layout();
  void UpdateNoteColumnWidth();
  void ShowPage(int index);
  // The work area of the window's monitor; of the primary one before the window exists.
  PixelSize WorkAreaSize() const;
  void CentreOnDesktop();
  void MoveFocus(bool backwards);
  int Px(int length) const { return ScaleToDpi(length, dpi_); }

  HTREEITEM TreeItem(NodeId node) const;
  NodeId NodeOfItem(HTREEITEM item) const;
  void ForgetSubtree(HTREEITEM item);
  HWND SwitchHandle(Switch which) const;
  HWND CheckBoxHandle(CheckBox which) const;

  std::atomic<HWND> hwnd_{nullptr};
  PanelEvents* events_ = nullptr;
  std::function<void()> on_wake_;
  std::function<void()> on_tick_;
  DocumentOpener open_document_ = OpenWithShell;
  WindowStatusTimer timer_;
  // From creation to destruction: Windows taking the keyboard from the hooks.
  std::unique_ptr<SessionNotice> session_;
  bool running_loop_ = false;
  int dpi_ = 96;

  std::unordered_map<int, HWND> controls_;
  std::unordered_map<HWND, FontRole> font_roles_;
  std::vector<HWND> tab_stops_;  // in tab order
  std::array<HWND, 2> pages_{};
  std::array<bool, 2> switch_on_{};
  HWND last_focus_ = nullptr;

  // Shared: a dialog built with a font holds it, so that a DPI change while the
  // dialog is open replaces the window's fonts without deleting the dialog's.
  using SharedFont = std::shared_ptr<std::remove_pointer_t<HFONT>>;
  static SharedFont MakeFont(int height);
  SharedFont main_font_;
  SharedFont label_font_;
  SharedFont hint_font_;
  HIMAGELIST tree_images_ = nullptr;
  HIMAGELIST compact_images_ = nullptr;
  bool compact_ = false;
  std::wstring view_file_;
  std::wstring selected_serial_;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;

  std::unordered_map<NodeId, HTREEITEM> nodes_;
  NodeId next_node_ = 1;
};

}  // namespace zek::win
