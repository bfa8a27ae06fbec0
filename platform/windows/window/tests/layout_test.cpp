// The window's controls where the layout puts them: at 96 DPI, after growing, at
// the minimum size, and at 144 DPI; plus the settings each control is created with.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "common/texts.h"
#include "platform/windows/window/pictures.h"
#include "platform/windows/window/tests/window_test_support.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win::testing {
namespace {

// Which window a control's expected rectangle is measured in: the main window's client area, one
// of the two pages, or the media group box.
enum class In { Window, ScriptPage, DirectPage, MediaGroup };

// One row of the layout table: the control, its container, its rectangle at 96 DPI and the edges
// it follows.
struct Expected {
  const char* name;
  ControlId id;
  In container;
  int left, top, width, height;
  // A letter per edge the control keeps its distance to; e.g. "RB" moves with the right and bottom
  // edges, "LTRB" stretches both ways.
  const char* anchors;     // L T R B
  // When set, the expected right edge is replaced by left plus the measured caption width.
  bool fits_text = false;  // the width is the text's: a label sized to its caption
};

// The window's layout, client coordinates at 96 DPI (client area 784 x 561).
constexpr Expected kLayout[] = {
    {"tvDevice", ControlId::Tree, In::Window, 8, 8, 265, 524, "LTB"},
    {"PageControl1", ControlId::Pages, In::Window, 279, 8, 499, 525, "LTRB"},
    {"Label1", ControlId::LabelRunScript, In::ScriptPage, 22, 17, 56, 20, "LT", true},
    {"tsScript", ControlId::ScriptSwitch, In::ScriptPage, 95, 17, 73, 20, "LT"},
    {"lbRool", ControlId::LoopLabel, In::ScriptPage, 184, 21, 122, 15, "LT"},
    {"ListView1", ControlId::ScriptList, In::ScriptPage, 6, 56, 477, 389, "LTRB"},
    {"BtnDownloadFile", ControlId::DownloadButton, In::ScriptPage, 173, 459, 143, 25, "RB"},
    {"BtnOpenFIle", ControlId::OpenButton, In::ScriptPage, 6, 459, 143, 25, "LB"},
    {"BtnClearFile", ControlId::EraseButton, In::ScriptPage, 340, 459, 143, 25, "RB"},
    {"Label3", ControlId::LabelDirect, In::DirectPage, 23, 17, 56, 20, "LT", true},
    {"tsDirect", ControlId::DirectSwitch, In::DirectPage, 96, 17, 73, 20, "LT"},
    {"cbKeyboard", ControlId::KeyboardCheck, In::DirectPage, 23, 53, 49, 17, "LT"},
    {"cbMouse", ControlId::MouseCheck, In::DirectPage, 94, 53, 49, 17, "LT"},
    {"cbTouch", ControlId::TouchCheck, In::DirectPage, 165, 53, 90, 17, "LT"},
    {"PanelHint", ControlId::HintPanel, In::DirectPage, 15, 428, 459, 49, "LRB"},
    {"GroupBox1", ControlId::MediaGroup, In::DirectPage, 23, 96, 441, 209, "LT"},
    {"Button1", MediaButtonId(0), In::MediaGroup, 24, 32, 75, 25, "LT"},
    {"Button2", MediaButtonId(1), In::MediaGroup, 128, 32, 75, 25, "LT"},
    {"Button3", MediaButtonId(2), In::MediaGroup, 232, 32, 75, 25, "LT"},
    {"Button4", MediaButtonId(3), In::MediaGroup, 336, 32, 75, 25, "LT"},
    {"Button5", MediaButtonId(4), In::MediaGroup, 24, 71, 75, 25, "LT"},
    {"Button6", MediaButtonId(5), In::MediaGroup, 232, 71, 75, 25, "LT"},
    {"Button7", MediaButtonId(6), In::MediaGroup, 336, 71, 75, 25, "LT"},
    {"Button8", MediaButtonId(7), In::MediaGroup, 24, 110, 75, 25, "LT"},
    {"Button9", MediaButtonId(8), In::MediaGroup, 128, 110, 75, 25, "LT"},
    {"Button10", MediaButtonId(9), In::MediaGroup, 232, 110, 75, 25, "LT"},
    {"Button11", MediaButtonId(10), In::MediaGroup, 24, 149, 75, 25, "LT"},
    {"Button12", MediaButtonId(11), In::MediaGroup, 128, 149, 75, 25, "LT"},
    {"Button13", MediaButtonId(12), In::MediaGroup, 232, 149, 75, 25, "LT"},
    {"Button14", MediaButtonId(13), In::MediaGroup, 336, 149, 75, 25, "LT"},
};

// The design client size; the difference between the real client size and these gives the growth
// dx, dy fed to ExpectLayout.
constexpr int kDesignClientWidth = 784;
constexpr int kDesignClientHeight = 561;

bool Has(const char* anchors, char edge) {
  return std::string(anchors).find(edge) != std::string::npos;
}

// Measures the control's caption in pixels with the control's own font selected into its DC; the
// old font is put back before the DC is released.
int CaptionWidth(HWND control) {
  const std::wstring text = Wide(WindowTextUtf8(control));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

class LayoutTest : public ::testing::Test, public WindowFixture {
 protected:
  // Maps a table container to the window whose client coordinates RectIn measures against; the
  // final nullptr only covers values outside the enum.
  HWND ContainerOf(In container) const {
    switch (container) {
      case In::Window:
        return hwnd();
      case In::ScriptPage:
        return Control(ControlId::ScriptPage);
      case In::DirectPage:
        return Control(ControlId::DirectPage);
      case In::MediaGroup:
        return Control(ControlId::MediaGroup);
    }
    return nullptr;
  }

  // Every control against the table, the containers grown by (dx, dy).
  void ExpectLayout(int dx, int dy) {
    // Anchor rule per row: R adds gx to the right edge and, without L, to the left too, so the
    // control moves instead of stretching; B does the same vertically. For BtnClearFile (340, 459,
    // 143 x 25, "RB") with dx 16 and dy 39 the expectation is left 356, right 499, top 498, bottom
    // 523.
    for (const Expected& e : kLayout) {
      SCOPED_TRACE(e.name);
      // The media group box is anchored LT with a fixed size, so its buttons never move, whatever
      // the window does.
      const bool grows = e.container != In::MediaGroup;
      const int gx = grows ? dx : 0, gy = grows ? dy : 0;
      RECT expected{e.left, e.top, e.left + e.width, e.top + e.height};
      if (Has(e.anchors, 'R')) {
        expected.right += gx;
        if (!Has(e.anchors, 'L')) expected.left += gx;
      }
      if (Has(e.anchors, 'B')) {
        expected.bottom += gy;
        if (!Has(e.anchors, 'T')) expected.top += gy;
      }
      const RECT actual = RectIn(Control(e.id), ContainerOf(e.container));
      // Applied after the anchors because a caption-sized label's width comes from its text, not
      // from the table or the growth.
      if (e.fits_text) expected.right = expected.left + CaptionWidth(Control(e.id));
      EXPECT_EQ(actual.left, expected.left);
      EXPECT_EQ(actual.top, expected.top);
      EXPECT_EQ(actual.right, expected.right);
      EXPECT_EQ(actual.bottom, expected.bottom);
    }
  }
};

// The layout was drawn for a 784 x 561 client area inside an 800 x 600 window with
// Windows 10 frames. Wine's frames are thinner, so at 800 x 600 the client area is
// larger and the controls anchored right or bottom sit that much further out.
TEST_F(LayoutTest, ControlsSitWhereTheLayoutPutsThemAt96Dpi) {
  // The fixture's window starts at 96 DPI; the table holds only 96-DPI values.
  ASSERT_EQ(window->dpi(), 96);
  SetWindowPos(hwnd(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages(*window);
  const SIZE client = ClientSize(hwnd());
  // With frames of the designed thickness dx and dy are 0; thinner frames give a larger client and
  // positive growth, which the asserts below allow.
  const int dx = client.cx - kDesignClientWidth, dy = client.cy - kDesignClientHeight;
  ASSERT_GE(dx, 0);
  ASSERT_GE(dy, 0);

  ExpectLayout(dx, dy);
  for (ControlId page : {ControlId::ScriptPage, ControlId::DirectPage}) {
    // Each page's client is 491 x 495 at the design size and grows by the same dx, dy as the
    // window's client.
    EXPECT_EQ(ClientSize(Control(page)).cx, 491 + dx);
    EXPECT_EQ(ClientSize(Control(page)).cy, 495 + dy);
  }
  // The status bar runs along the bottom edge, full width, 19 pixels high.
  const RECT status = RectIn(Control(ControlId::StatusBar), hwnd());
  EXPECT_EQ(status.left, 0);
  EXPECT_EQ(status.right, client.cx);
  EXPECT_EQ(status.bottom, client.cy);
  EXPECT_EQ(status.bottom - status.top, 19);
}

// 1024 x 768 is above the minimum, so the window takes that size exactly, as the asserts check,
// and every anchored control follows the larger growth.
TEST_F(LayoutTest, AnchoredControlsFollowTheEdgesWhenTheWindowGrows) {
  SetWindowPos(hwnd(), nullptr, 0, 0, 1024, 768, SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages(*window);
  ASSERT_EQ(OuterSize(hwnd()).cx, 1024);
  ASSERT_EQ(OuterSize(hwnd()).cy, 768);
  const SIZE client = ClientSize(hwnd());
  ExpectLayout(client.cx - kDesignClientWidth, client.cy - kDesignClientHeight);
  const RECT status = RectIn(Control(ControlId::StatusBar), hwnd());
  EXPECT_EQ(status.right, client.cx);
  EXPECT_EQ(status.bottom, client.cy);
}

// Each side is clamped to its own minimum: 640 x 700 becomes 800 x 700, 900 x 320 becomes 900 x
// 600, and sizes already above stay as set.
TEST_F(LayoutTest, ShrinkingStopsAt800By600) {
  struct Case {
    int width, height, expected_width, expected_height;
  };
  const Case cases[] = {
      {500, 400, 800, 600}, {799, 599, 800, 600}, {640, 700, 800, 700},
      {900, 320, 900, 600}, {801, 601, 801, 601},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SetWindowPos(hwnd(), nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages(*window);
    EXPECT_EQ(OuterSize(hwnd()).cx, c.expected_width);
    EXPECT_EQ(OuterSize(hwnd()).cy, c.expected_height);
  }
  // Reads the minimum the window reports to the system, which also limits dragging the frame.
  MINMAXINFO info{};
  SendMessageW(hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 800);  // the limit for dragging the frame, too
  EXPECT_EQ(info.ptMinTrackSize.y, 600);
}

// The 800 x 600 minimum is scaled by dpi / 96 and each side is then cut to the work area: at 120
// DPI it is 1000 x 750, and in a 1366 x 708 work area the height becomes 708; at 192 DPI 1600 x
// 1200 is cut on both sides to 1280 x 680.
TEST(MinimumOuterSizeTest, ScalesWithTheDpiButNeverExceedsTheWorkArea) {
  struct Case {
    int dpi;
    PixelSize work_area;
    PixelSize expected;
  };
  const Case cases[] = {
      {96, {1920, 1040}, {800, 600}},  {120, {1920, 1040}, {1000, 750}},
      {120, {1366, 708}, {1000, 708}},  // 1366 x 768 at 125 %, below the task bar
      {144, {1366, 708}, {1200, 708}}, {192, {1280, 680}, {1280, 680}},  // both sides cut
      {96, {640, 440}, {640, 440}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " DPI in " + std::to_string(c.work_area.width) + "x" +
                 std::to_string(c.work_area.height));
    const PixelSize minimum = MinimumOuterSize(c.dpi, c.work_area);
    EXPECT_EQ(minimum.width, c.expected.width);
    EXPECT_EQ(minimum.height, c.expected.height);
  }
}

// A DPI so high that the scaled minimum is taller than the screen: the frame's
// minimum and a size the behaviour sets stay inside the work area, so that the
// caption stays reachable.
TEST_F(LayoutTest, AtAHighDpiTheMinimumAndTheSetSizeFitTheWorkArea) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // The work area of the window's monitor is the screen minus the task bar; both limits below are
  // compared with it.
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
  const int work_width = monitor.rcWork.right - monitor.rcWork.left;
  const int work_height = monitor.rcWork.bottom - monitor.rcWork.top;
  constexpr int kHighDpi = 288;  // 300 %: the 800 x 600 minimum becomes 2400 x 1800
  // Guards the premise: unless 600 scaled to 288 DPI (1800) is taller than the work area, the
  // clamping under test would not be reached.
  ASSERT_GT(ScaleToDpi(600, kHighDpi), work_height);

  RECT suggested{};
  GetWindowRect(hwnd(), &suggested);
  // Sending WM_DPICHANGED directly, with the current rectangle as the suggestion, makes the window
  // act as if moved to a 288-DPI monitor; wParam carries the x and y DPI.
  SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(kHighDpi, kHighDpi),
               reinterpret_cast<LPARAM>(&suggested));
  PumpMessages(*window);
  ASSERT_EQ(window->dpi(), kHighDpi);
  MINMAXINFO info{};
  SendMessageW(hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, work_width);
  EXPECT_EQ(info.ptMinTrackSize.y, work_height);

  // A requested 800 x 600 is below the scaled minimum, so the window ends up at the work area's
  // size, not at the value asked for.
  window->SetOuterSize(800, 600);
  EXPECT_EQ(OuterSize(hwnd()).cx, work_width);
  EXPECT_EQ(OuterSize(hwnd()).cy, work_height);
}

TEST_F(LayoutTest, SetOuterSizeSetsTheOuterSize) {
  // Starting larger checks that SetOuterSize also shrinks, down to exactly the 96-DPI minimum.
  SetWindowPos(hwnd(), nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  window->SetOuterSize(800, 600);
  EXPECT_EQ(OuterSize(hwnd()).cx, 800);
  EXPECT_EQ(OuterSize(hwnd()).cy, 600);
}

TEST_F(LayoutTest, A144DpiMonitorScalesLayoutFontsPicturesAndMinimum) {
  RECT suggested{};
  GetWindowRect(hwnd(), &suggested);
  // The suggested 1200 x 900 is 800 x 600 at 150 %; the window takes the rectangle the system
  // suggests.
  suggested.right = suggested.left + 1200;
  suggested.bottom = suggested.top + 900;
  SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  PumpMessages(*window);
  ASSERT_EQ(window->dpi(), 144);
  EXPECT_EQ(OuterSize(hwnd()).cx, 1200);

  struct Case {
    ControlId id;
    In container;
    // E.g. LoopLabel at 184, 21, 122 x 15 becomes 276, 31.5 → 32, 183, 22.5 → 23, so halves round
    // up.
    RECT expected;  // 1.5 times the 96-DPI rectangle, rounded
  };
  const Case cases[] = {
      {ControlId::LoopLabel, In::ScriptPage, {276, 32, 276 + 183, 32 + 23}},
      {ControlId::ScriptSwitch, In::ScriptPage, {143, 26, 143 + 110, 26 + 30}},
      {ControlId::KeyboardCheck, In::DirectPage, {35, 80, 35 + 74, 80 + 26}},
      {MediaButtonId(13), In::MediaGroup, {504, 224, 504 + 113, 224 + 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    const RECT actual = RectIn(Control(c.id), ContainerOf(c.container));
    EXPECT_EQ(actual.left, c.expected.left);
    EXPECT_EQ(actual.top, c.expected.top);
    EXPECT_EQ(actual.right, c.expected.right);
    EXPECT_EQ(actual.bottom, c.expected.bottom);
  }
  const RECT tree = RectIn(Control(ControlId::Tree), hwnd());
  // 8 × 1.5 = 12 and 265 × 1.5 = 397.5, rounded to 398.
  EXPECT_EQ(tree.left, 12);
  EXPECT_EQ(tree.right - tree.left, 398);

  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(ControlId::Tree), WM_GETFONT, 0, 0)),
             sizeof(font), &font);
  // The -12 font of the tree at 96 DPI, times 1.5.
  EXPECT_EQ(font.lfHeight, -18);
  int image_width = 0, image_height = 0;
  ImageList_GetIconSize(TreeView_GetImageList(Control(ControlId::Tree), TVSIL_NORMAL), &image_width,
                        &image_height);
  // The 32-pixel tree pictures at 150 %.
  EXPECT_EQ(image_width, 48);

  // The minimum is now 1200 x 900, so the smaller request leaves the window at that size.
  SetWindowPos(hwnd(), nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(OuterSize(hwnd()).cx, 1200);
  EXPECT_EQ(OuterSize(hwnd()).cy, 900);
}

TEST_F(LayoutTest, WindowHasItsClassCaptionAndIcon) {
  // The window is found by its class name, carries the caption from texts, has a big and a small
  // icon, and has a sizing frame.
  EXPECT_EQ(FindWindowW(Wide(texts::kMainWindowClass).c_str(), nullptr), hwnd());
  EXPECT_EQ(WindowTextUtf8(hwnd()), texts::kMainWindowCaption);
  EXPECT_NE(SendMessageW(hwnd(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_THICKFRAME);
}

TEST_F(LayoutTest, ControlsStartWithTheirCaptionsAndStates) {
  struct Caption {
    ControlId id;
    std::string_view text;
  };
  const Caption captions[] = {
      {ControlId::LabelRunScript, texts::kLabelRunScript},
      {ControlId::LabelDirect, texts::kLabelDirect},
      {ControlId::LoopLabel, "循环次数：0"},
      {ControlId::DownloadButton, texts::kActionDownloadFile},
      {ControlId::OpenButton, texts::kActionOpenFile},
      {ControlId::EraseButton, texts::kActionEraseScript},
      {ControlId::KeyboardCheck, texts::kCheckKeyboard},
      {ControlId::MouseCheck, texts::kCheckMouse},
      {ControlId::TouchCheck, texts::kCheckTouch},
      {ControlId::HintPanel, texts::kPanelHint},
      {ControlId::MediaGroup, texts::kGroupMediaKeys},
      {MediaButtonId(0), texts::kActionConsumer},
      {MediaButtonId(13), texts::kActionConsumer},
  };
  for (const Caption& c : captions) EXPECT_EQ(WindowTextUtf8(Control(c.id)), c.text);

  EXPECT_FALSE(window->SwitchOn(Switch::Script));
  EXPECT_FALSE(window->SwitchOn(Switch::Direct));
  EXPECT_TRUE(window->Checked(CheckBox::Keyboard));
  EXPECT_FALSE(window->Checked(CheckBox::Mouse));
  EXPECT_FALSE(window->Checked(CheckBox::Touch));
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::TouchCheck)));
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::MouseCheck)));
  EXPECT_FALSE(IsWindowVisible(Control(ControlId::HintPanel)));
  EXPECT_FALSE(window->DownloadEnabled());
  // The loop count label's text is right-aligned within its rectangle.
  EXPECT_TRUE(GetWindowLongPtrW(Control(ControlId::LoopLabel), GWL_STYLE) & SS_RIGHT);

  // The script page is shown; the tabs read 脚本 and 直控.
  HWND tabs = Control(ControlId::Pages);
  // Page 0 is selected after creation, so script-page controls are visible and direct-page
  // controls hidden.
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
  EXPECT_TRUE(IsWindowVisible(Control(ControlId::ScriptList)));
  EXPECT_FALSE(IsWindowVisible(Control(ControlId::KeyboardCheck)));
  ASSERT_EQ(TabCtrl_GetItemCount(tabs), 2);
  for (int i = 0; i < 2; ++i) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    TabCtrl_GetItem(tabs, i, &item);
    EXPECT_EQ(Narrow(text), i == 0 ? texts::kTabScript : texts::kTabDirect);
  }
}

// In LOGFONT a negative height is the character height and a positive one the full character cell,
// so -12 and 20 measure different things.
TEST_F(LayoutTest, FontsAreSegoeUiAtTheirHeights) {
  struct Case {
    ControlId id;
    LONG height;
  };
  const Case cases[] = {
      {ControlId::Tree, -12},  // the window's font: 12-pixel character height
      {ControlId::MediaGroup, -12}, {ControlId::LabelRunScript, 20},  // 20-pixel character cell
      {ControlId::LabelDirect, 20}, {ControlId::HintPanel, -13},
  };
  for (const Case& c : cases) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(c.id), WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    EXPECT_EQ(font.lfHeight, c.height) << static_cast<int>(c.id);
    EXPECT_STREQ(font.lfFaceName, L"Segoe UI");
  }
}

TEST_F(LayoutTest, ScriptListIsAReportWithFiveFixedColumns) {
  HWND list = Control(ControlId::ScriptList);
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_NOSORTHEADER);  // headers not clickable
  EXPECT_FALSE(style & LVS_EDITLABELS);
  EXPECT_TRUE(ListView_GetExtendedListViewStyle(list) & LVS_EX_FULLROWSELECT);

  const std::string_view names[] = {"指令", "参数1", "参数2", "参数3", "注释"};
  // Only the first four columns have fixed widths; the fifth fills the rest, which the sum against
  // the list's client width checks.
  const int widths[] = {100, 50, 50, 50};
  int total = 0;
  for (int i = 0; i < 5; ++i) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(ListView_GetColumn(list, i, &column));
    EXPECT_EQ(Narrow(text), names[i]);
    if (i < 4) {
      EXPECT_EQ(column.cx, widths[i]);
    }
    total += column.cx;
  }
  EXPECT_EQ(total, ClientSize(list).cx);  // 注释 takes the rest

  // A row takes one string per column, five here, and column 4 is read back to check the comment
  // cell.
  window->AddScriptListRow({"按键", "1", "2", "3", "注释文本"});
  ASSERT_EQ(ListView_GetItemCount(list), 1);
  wchar_t cell[64] = {};
  ListView_GetItemText(list, 0, 4, cell, 64);
  EXPECT_EQ(Narrow(cell), "注释文本");
  window->ClearScriptList();
  EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(LayoutTest, TreeAndStatusBarSettings) {
  HWND tree = Control(ControlId::Tree);
  // The indent is 35 pixels; the image list holds the tree pictures plus one blank at 32 x 32.
  EXPECT_EQ(TreeView_GetIndent(tree), 35);
  EXPECT_FALSE(GetWindowLongPtrW(tree, GWL_STYLE) & TVS_EDITLABELS);
  HIMAGELIST images = TreeView_GetImageList(tree, TVSIL_NORMAL);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), kTreePictureCount + 1);  // and the blank one
  int width = 0, height = 0;
  ImageList_GetIconSize(images, &width, &height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);

  HWND status = Control(ControlId::StatusBar);
  int parts[4] = {};
  // SB_GETPARTS returns the number of parts, 2; parts[0] is the first part's right edge, 279, the
  // same x as the page control's left edge.
  ASSERT_EQ(SendMessageW(status, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 2);
  EXPECT_EQ(parts[0], 279);
  RECT second{};
  SendMessageW(status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_GE(second.right - second.left, 50);

  // SetStatusText writes into the second part, index 1.
  window->SetStatusText("(x:1920, y:1920)");
  wchar_t text[64] = {};
  SendMessageW(status, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(Narrow(text), "(x:1920, y:1920)");
}

TEST(ManifestTest, CommonControls6AndPerMonitorDpiAwareness) {
  // The process's activation context sends comctl32.dll to the version 6 assembly.
  ACTCTX_SECTION_KEYED_DATA redirection{};
  redirection.cbSize = sizeof(redirection);
  // The activation context must redirect comctl32.dll, and the module actually loaded must come
  // from the version 6 assembly's folder.
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &redirection));
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
  EXPECT_NE(std::wstring(path).find(L"common-controls_6595b64144ccf1df_6."), std::wstring::npos)
      << Narrow(path);
  // The thread must be per-monitor DPI aware, which lets the window get WM_DPICHANGED and rescale
  // as the 144-DPI test expects.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
}  // namespace zek::win::testing
