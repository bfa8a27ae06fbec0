// The main window's controls, fonts, pictures and layout, at the window's DPI.
#include "platform/windows/window/main_window.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/texts.h"
#include "platform/windows/window/dpi_queries.h"
#include "platform/windows/window/pictures.h"
#include "platform/windows/window/switch_button.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

constexpr wchar_t kFontFace[] = L"Segoe UI";
// A negative LOGFONT height asks for that character height; a positive one asks for the cell
// height, as with the label font.
constexpr int kMainFontHeight = -12;  // character height
constexpr int kLabelFontHeight = 20;  // character cell
constexpr int kHintFontHeight = -13;  // character height
// Pairs with TreeProc in SetWindowSubclass.
constexpr UINT_PTR kTreeSubclassId = 1;
constexpr int kPageScript = 0;
// Design widths, scaled with Px. The last column's entry is never applied: UpdateNoteColumnWidth
// gives that column whatever width remains.
constexpr std::array<int, 5> kListColumnWidths = {100, 50, 50, 50, 0};  // the last takes the rest

const std::array<std::string_view, 5> kListColumns = {
    texts::kListColumnCommand, texts::kListColumnArg1, texts::kListColumnArg2,
    texts::kListColumnArg3, texts::kListColumnNote};

// Returns the pixel width of the control's current text, measured in the font the control draws
// with; Layout uses it for controls marked `fits_text`.
int TextWidth(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The buffer has room for the terminator, then shrinks to the count actually copied.
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// Moves and sizes a child without touching z-order or activation.
void Place(HWND control, const PixelRect& rect) {
  SetWindowPos(control, nullptr, rect.left, rect.top, rect.width, rect.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// `height` is already in pixels. The deleter frees the HFONT only when the last SharedFont copy
// goes, so a holder keeps an old font alive.
MainWindow::SharedFont MainWindow::MakeFont(int height) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  wcscpy_s(font.lfFaceName, kFontFace);
  return SharedFont(CreateFontIndirectW(&font), [](HFONT handle) {
    if (handle != nullptr) DeleteObject(handle);
  });
}

// Creates a child at zero size, records it by id in `controls_` and its font role in
// `font_roles_`, and throws if creation fails.
HWND MainWindow::AddControl(HWND parent, ControlId id, const wchar_t* window_class,
                            std::string_view text, DWORD style, DWORD ex_style, FontRole font) {
  HWND hwnd = CreateWindowExW(ex_style, window_class, Wide(text).c_str(), WS_CHILD | style, 0, 0, 0,
                              0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), this);  // read by the page class only
  if (hwnd == nullptr) throw std::runtime_error("CreateWindowExW failed for a control");
  controls_[static_cast<int>(id)] = hwnd;
  font_roles_[hwnd] = font;
  // Only WS_TABSTOP controls join `tab_stops_`, in creation order; MoveFocus walks that order.
  if (style & WS_TABSTOP) tab_stops_.push_back(hwnd);
  return hwnd;
}

// Creates every control in tab order, parented to `hwnd_`, at zero size with no font. Layout later
// sizes them, and ApplyDpiResources gives each its font.
void MainWindow::CreateControls() {
  HWND hwnd = hwnd_.load();
  constexpr DWORD kVisible = WS_VISIBLE;
  constexpr DWORD kButton = kVisible | WS_TABSTOP | BS_PUSHBUTTON;
  constexpr DWORD kCheck = kVisible | WS_TABSTOP | BS_AUTOCHECKBOX;
  constexpr DWORD kLabel = kVisible | SS_NOPREFIX;

  // Creation order is tab order.
  HWND tree = AddControl(hwnd, ControlId::Tree, WC_TREEVIEWW, {},
                         kVisible | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP | TVS_INFOTIP,
                         WS_EX_CLIENTEDGE, FontRole::Main);
  // Drawn off screen first: 30 devices reporting every few seconds never flicker.
  TreeView_SetExtendedStyle(tree, TVS_EX_DOUBLEBUFFER, TVS_EX_DOUBLEBUFFER);
  // Check boxes for group control, set after creation and before any item exists,
  // as the tree wants it.
  SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
  // TreeProc receives this window through the subclass reference data.
  SetWindowSubclass(tree, TreeProc, kTreeSubclassId, reinterpret_cast<DWORD_PTR>(this));

  // The window places the status bar itself, at its fixed height.
  AddControl(hwnd, ControlId::StatusBar, STATUSCLASSNAMEW, {},
             kVisible | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
             FontRole::Main);

  HWND tabs =
      AddControl(hwnd, ControlId::Pages, WC_TABCONTROLW, {},
                 kVisible | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, FontRole::Main);
  // Tab 0 is the script page and tab 1 the direct page.
  for (std::string_view caption : {texts::kTabScript, texts::kTabDirect}) {
    std::wstring text = Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    TabCtrl_InsertItem(tabs, TabCtrl_GetItemCount(tabs), &item);
  }

  // The pages are children of the tab control, so that they paint above it.
  HWND script = AddControl(tabs, ControlId::ScriptPage, kPageClass, {}, WS_CLIPCHILDREN,
                           WS_EX_CONTROLPARENT, FontRole::Main);
  HWND direct = AddControl(tabs, ControlId::DirectPage, kPageClass, {}, WS_CLIPCHILDREN,
                           WS_EX_CONTROLPARENT, FontRole::Main);
  // The order must match the tabs, since ShowPage and Ctrl+Tab use the same index for both.
  pages_ = {script, direct};

  AddControl(script, ControlId::LabelRunScript, L"STATIC", texts::kLabelRunScript, kLabel, 0,
             FontRole::Label);
  AddControl(script, ControlId::ScriptSwitch, L"BUTTON", {}, kVisible | WS_TABSTOP | kSwitchStyle,
             0, FontRole::Main);
  AddControl(script, ControlId::LoopLabel, L"STATIC", std::string(texts::kLoopCountPrefix) + "0",
             kLabel | SS_RIGHT, 0, FontRole::Main);
  HWND list = AddControl(script, ControlId::ScriptList, WC_LISTVIEWW, {},
                         kVisible | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER,
                         WS_EX_CLIENTEDGE, FontRole::Main);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (std::size_t i = 0; i < kListColumns.size(); ++i) {
    std::wstring text = Wide(kListColumns[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = text.data();
    // Px scales the design width to the current DPI.
    column.cx = Px(kListColumnWidths[i]);
    column.iSubItem = static_cast<int>(i);
    ListView_InsertColumn(list, static_cast<int>(i), &column);
  }
  AddControl(script, ControlId::DownloadButton, L"BUTTON", texts::kActionDownloadFile,
             kButton | WS_DISABLED, 0, FontRole::Main);
  AddControl(script, ControlId::OpenButton, L"BUTTON", texts::kActionOpenFile, kButton, 0,
             FontRole::Main);
  AddControl(script, ControlId::EraseButton, L"BUTTON", texts::kActionEraseScript, kButton, 0,
             FontRole::Main);

  AddControl(direct, ControlId::LabelDirect, L"STATIC", texts::kLabelDirect, kLabel, 0,
             FontRole::Label);
  AddControl(direct, ControlId::DirectSwitch, L"BUTTON", {}, kVisible | WS_TABSTOP | kSwitchStyle,
             0, FontRole::Main);
  HWND keyboard = AddControl(direct, ControlId::KeyboardCheck, L"BUTTON", texts::kCheckKeyboard,
                             kCheck, 0, FontRole::Main);
  // The keyboard box starts checked.
  Button_SetCheck(keyboard, BST_CHECKED);
  AddControl(direct, ControlId::MouseCheck, L"BUTTON", texts::kCheckMouse, kCheck, 0,
             FontRole::Main);
  AddControl(direct, ControlId::TouchCheck, L"BUTTON", texts::kCheckTouch, kCheck | WS_DISABLED, 0,
             FontRole::Main);
  // Created without WS_VISIBLE, so the hint panel starts hidden.
  AddControl(direct, ControlId::HintPanel, L"STATIC", texts::kPanelHint,
             SS_NOPREFIX | SS_CENTER | SS_CENTERIMAGE, WS_EX_STATICEDGE, FontRole::Hint);
  // Without WS_TABSTOP the group box is not in the tab order.
  AddControl(direct, ControlId::MediaGroup, L"BUTTON", texts::kGroupMediaKeys,
             kVisible | BS_GROUPBOX, 0, FontRole::Main);
  for (int i = 0; i < kMediaButtonCount; ++i) {
    AddControl(direct, MediaButtonId(i), L"BUTTON", texts::kActionConsumer, kButton, 0,
               FontRole::Main);
  }
  // Shows the script page and hides the direct one.
  ShowPage(kPageScript);
}

// Rebuilds every DPI-dependent resource from `dpi_`, overwriting the members. OnDpiChanged keeps
// the old handles first so it can destroy them afterwards.
void MainWindow::CreateDpiResources() {
  main_font_ = MakeFont(Px(kMainFontHeight));
  label_font_ = MakeFont(Px(kLabelFontHeight));
  hint_font_ = MakeFont(Px(kHintFontHeight));
  tree_images_ = CreateTreeImageList(Px(kTreePictureSize));
  compact_images_ = CreateTreeImageList(Px(kCompactPictureSize));
  big_icon_ = CreateAppIcon(ProcessDpi().SystemMetric(SM_CXICON, dpi_));
  small_icon_ = CreateAppIcon(ProcessDpi().SystemMetric(SM_CXSMICON, dpi_));
}

void MainWindow::ApplyDpiResources() {
  HWND hwnd = hwnd_.load();
  // Every control gets the font of its role; any role other than Label or Hint gets the main font.
  for (const auto& [control_hwnd, role] : font_roles_) {
    HFONT font = role == FontRole::Label  ? label_font_.get()
                 : role == FontRole::Hint ? hint_font_.get()
                                          : main_font_.get();
    SendMessageW(control_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));

  ApplyTreeLook();

  HWND list = control(ControlId::ScriptList);
  // `i + 1 < size` skips the last column, which UpdateNoteColumnWidth sizes.
  for (std::size_t i = 0; i + 1 < kListColumnWidths.size(); ++i) {
    ListView_SetColumnWidth(list, static_cast<int>(i), Px(kListColumnWidths[i]));
  }
}

// Places the status bar, then the window-level controls against the window client area, then the
// pages inside the tab control, then the page controls against the page size. It finishes by
// refitting the note column.
void MainWindow::Layout() {
  HWND hwnd = hwnd_.load();
  if (control(ControlId::Pages) == nullptr) return;  // WM_SIZE before the controls exist
  RECT client{};
  GetClientRect(hwnd, &client);
  const PixelSize window_size{client.right, client.bottom};

  HWND status = control(ControlId::StatusBar);
  const int status_height = Px(kStatusBarHeight);
  // Full width at the bottom, at the fixed height scaled to the DPI.
  Place(status, {0, window_size.height - status_height, window_size.width, status_height});
  LayoutStatusParts();

  std::array<PixelSize, 2> page_sizes{};
  for (const ControlPlace& place : ControlPlaces()) {
    if (place.container != Container::Window) continue;
    Place(control(place.id),
          PlaceAnchored(place.rect, place.anchors, kWindowClientDesign, window_size, dpi_));
  }

  HWND tabs = control(ControlId::Pages);
  RECT tab_client{};
  GetClientRect(tabs, &tab_client);
  RECT display = tab_client;
  // With FALSE, the tab control's rectangle becomes the display area below the tab strip.
  TabCtrl_AdjustRect(tabs, FALSE, &display);
  // The page never starts above the display area, whatever the inset.
  const int page_top = std::max<int>(Px(kPageInsetInTabs.top), display.top);
  // With scaled insets of 4 left and 4 right and a client area 600 wide, the page sits at x 4 and
  // is 592 wide.
  const PixelRect page{Px(kPageInsetInTabs.left), page_top,
                       tab_client.right - Px(kPageInsetInTabs.left) - Px(kPageInsetInTabs.width),
                       tab_client.bottom - page_top - Px(kPageInsetInTabs.height)};
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    Place(pages_[i], page);
    page_sizes[i] = {page.width, page.height};
  }

  PixelRect group{};
  for (const ControlPlace& place : ControlPlaces()) {
    if (place.container == Container::Window) continue;
    // Any container other than the script page takes the direct page's size.
    const PixelSize size = page_sizes[place.container == Container::ScriptPage ? 0 : 1];
    PixelRect rect = PlaceAnchored(place.rect, place.anchors, kPageClientDesign, size, dpi_);
    // Only the width changes to the measured text width; the left edge stays anchored.
    if (place.fits_text) rect.width = TextWidth(control(place.id));
    Place(control(place.id), rect);
    // The group's rectangle is kept for the buttons below; if MediaGroup has no place it stays all
    // zero.
    if (place.id == ControlId::MediaGroup) group = rect;
  }
  for (int i = 0; i < kMediaButtonCount; ++i) {
    const GridCell& cell = kMediaButtonCells[static_cast<std::size_t>(i)];
    // Cell offsets are scaled and added to the group box's corner.
    Place(control(MediaButtonId(i)), {group.left + Px(cell.left), group.top + Px(cell.top),
                                      Px(kMediaButtonWidth), Px(kMediaButtonHeight)});
  }
  UpdateNoteColumnWidth();
}

// Gives the note column the rest of the list's client width. For example, 400 wide with 250 used
// leaves 150; a negative rest becomes 0.
void MainWindow::UpdateNoteColumnWidth() {
  HWND list = control(ControlId::ScriptList);
  RECT client{};
  GetClientRect(list, &client);
  int used = 0;
  for (std::size_t i = 0; i + 1 < kListColumnWidths.size(); ++i) used += Px(kListColumnWidths[i]);
  ListView_SetColumnWidth(list, static_cast<int>(kListColumnWidths.size() - 1),
                          std::max<int>(0, client.right - used));
}

void MainWindow::ShowPage(int index) {
  // An out-of-range index does nothing.
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  HWND tabs = control(ControlId::Pages);
  if (TabCtrl_GetCurSel(tabs) != index) TabCtrl_SetCurSel(tabs, index);
  HWND focus = GetFocus();
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    // Focus moves to the tab control before any page is hidden.
    if (i != index && focus != nullptr && IsChild(pages_[static_cast<std::size_t>(i)], focus)) {
      SetFocus(tabs);  // focus must not stay on a hidden control
    }
  }
  // The new page is shown before the others are hidden.
  ShowWindow(pages_[static_cast<std::size_t>(index)], SW_SHOW);
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    if (i != index) ShowWindow(pages_[static_cast<std::size_t>(i)], SW_HIDE);
  }
}

// Stores the new DPI, builds the new resources and gives them to the controls. Only then are the
// old image lists and icons destroyed, before the window takes the suggested rectangle and lays
// out again.
void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  HWND hwnd = hwnd_.load();
  dpi_ = dpi;
  // Released after the controls have the new ones; deleted once no dialog holds them.
  const SharedFont old_fonts[] = {main_font_, label_font_, hint_font_};
  HIMAGELIST old_images[] = {tree_images_, compact_images_};
  HICON old_icons[] = {big_icon_, small_icon_};
  CreateDpiResources();
  ApplyDpiResources();
  for (HIMAGELIST images : old_images) ImageList_Destroy(images);
  for (HICON icon : old_icons) DestroyIcon(icon);
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// Measures the work area of the window's monitor, or of the primary monitor when there is no
// window yet. It falls back to the system work area if GetMonitorInfoW fails.
PixelSize MainWindow::WorkAreaSize() const {
  HWND hwnd = hwnd_.load();
  HMONITOR monitor_handle = hwnd != nullptr ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                                            : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(monitor_handle, &monitor)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
  }
  return {monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
}

// Centres the window on its monitor's work area and keeps its size.
void MainWindow::CentreOnDesktop() {
  HWND hwnd = hwnd_.load();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT window{};
  GetWindowRect(hwnd, &window);
  const RECT& work = monitor.rcWork;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // For a work area 1920 wide and a window 800 wide, left becomes (1920-800)/2 = 560.
  SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zek::win
