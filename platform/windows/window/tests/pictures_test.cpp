// The tree pictures and the application icon, read back from the window as pixels:
// each picture plays its role by colour and shape.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/windows/window/pictures.h"
#include "platform/windows/window/switch_button.h"
#include "platform/windows/window/tests/window_test_support.h"

namespace zek::win::testing {
namespace {

constexpr int kSize = 32;

struct Pixel {
  int r, g, b;
};

std::vector<Pixel> ReadBitmap(HDC dc, HBITMAP bitmap, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> raw(static_cast<std::size_t>(size) * size);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(size), raw.data(), &info, DIB_RGB_COLORS);
  std::vector<Pixel> pixels;
  for (std::uint32_t p : raw) {
    pixels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                      static_cast<int>(p & 0xFF)});
  }
  return pixels;
}

// Picture `index` of the list drawn on white, as the tree shows it.
std::vector<Pixel> DrawPicture(HIMAGELIST list, int index) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, kSize, kSize};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
  SelectObject(dc, old);
  std::vector<Pixel> pixels = ReadBitmap(dc, bitmap, kSize);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

bool IsBlue(const Pixel& p) {
  return p.b > 150 && p.b > p.r + 80 && p.b > p.g + 40;
}
bool IsOrange(const Pixel& p) {
  return p.r > 200 && p.g > 100 && p.g < 190 && p.b < 90;
}
bool IsRed(const Pixel& p) {
  return p.r > 160 && p.g < 90 && p.b < 90;
}
bool IsWhite(const Pixel& p) {
  return p.r > 240 && p.g > 240 && p.b > 240;
}
// Strongly coloured, whatever the hue: the blue and the orange are equally far
// from white in their weakest channel, so their soft edges count alike.
bool IsInk(const Pixel& p) {
  return 255 - std::min({p.r, p.g, p.b}) > 128;
}

template <class Predicate>
int Count(const std::vector<Pixel>& pixels, Predicate predicate) {
  int n = 0;
  for (const Pixel& p : pixels) n += predicate(p) ? 1 : 0;
  return n;
}

// Pixels where one picture has ink and the other has not.
int ShapeDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += IsInk(a[i]) != IsInk(b[i]) ? 1 : 0;
  return n;
}

class PicturesTest : public ::testing::Test, public WindowFixture {
 protected:
  void SetUp() override {
    HIMAGELIST list = TreeView_GetImageList(Control(ControlId::Tree), TVSIL_NORMAL);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ImageList_GetImageCount(list), kTreePictureCount + 1);
    for (int i = 0; i <= kTreeBlankPicture; ++i) pictures.push_back(DrawPicture(list, i));
  }
  std::vector<std::vector<Pixel>> pictures;
};

constexpr int kManyPixels = 60;  // of 1024: a mark, not a stray edge
constexpr int kFewPixels = 5;

TEST_F(PicturesTest, BlueMarksNormalAndOrangeHighlightedNodes) {
  for (int i : {1, 3, 5, 7}) {
    SCOPED_TRACE(i);
    EXPECT_GE(Count(pictures[i], IsBlue), kManyPixels);
    EXPECT_LE(Count(pictures[i], IsOrange), kFewPixels);
  }
  for (int i : {2, 4, 6, 8}) {
    SCOPED_TRACE(i);
    EXPECT_GE(Count(pictures[i], IsOrange), kManyPixels);
    EXPECT_LE(Count(pictures[i], IsBlue), kFewPixels);
  }
}

TEST_F(PicturesTest, OnlyTheStoppedDeviceCarriesARedBadge) {
  EXPECT_GE(Count(pictures[0], IsRed), 40);
  EXPECT_GE(Count(pictures[0], IsBlue), kManyPixels);  // the dongle under the badge
  for (int i = 1; i < 9; ++i) EXPECT_LE(Count(pictures[i], IsRed), kFewPixels) << i;
}

TEST_F(PicturesTest, PicturesStandOnWhite) {
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(IsWhite(pictures[i][0])) << i;                  // top left
    EXPECT_TRUE(IsWhite(pictures[i][kSize * kSize - 1])) << i;  // bottom right
  }
}

// A node starts with the blank picture, which draws only background, until the
// picture pass gives it one of the nine.
TEST_F(PicturesTest, ANewNodeHasTheBlankPictureWhichDrawsNothing) {
  const NodeId device = window->AddTreeNode(kNoNode, "ZEK-0001");
  ASSERT_NE(window->AddTreeNode(device, "1"), kNoNode);
  HWND tree = Control(ControlId::Tree);
  for (HTREEITEM item : {TreeView_GetRoot(tree), TreeView_GetChild(tree, TreeView_GetRoot(tree))}) {
    TVITEMW data{};
    data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    data.hItem = item;
    ASSERT_TRUE(TreeView_GetItem(tree, &data));
    EXPECT_EQ(data.iImage, kTreeBlankPicture);
    EXPECT_EQ(data.iSelectedImage, kTreeBlankPicture);
  }
  EXPECT_EQ(Count(pictures[kTreeBlankPicture], IsWhite), kSize * kSize);
}

TEST_F(PicturesTest, HighlightChangesTheColourAndKeepsTheShape) {
  for (int normal : {1, 3, 5, 7}) {
    EXPECT_LE(ShapeDifference(pictures[normal], pictures[normal + 1]), kFewPixels) << normal;
  }
  // Dongle, waves, arrows and cross differ from each other.
  const int kinds[] = {1, 3, 5, 7};
  for (int a : kinds) {
    for (int b : kinds) {
      if (a >= b) continue;
      EXPECT_GE(ShapeDifference(pictures[a], pictures[b]), 40) << a << " vs " << b;
    }
  }
  // The tiles carry white marks inside.
  for (int tile : {3, 5, 7}) {
    int white_inside = 0;
    for (int y = 8; y < 24; ++y) {
      for (int x = 8; x < 24; ++x) white_inside += IsWhite(pictures[tile][y * kSize + x]) ? 1 : 0;
    }
    EXPECT_GE(white_inside, 30) << tile;
  }
}

// The switch drawn as WM_DRAWITEM asks, at 96 DPI in its designed 73 x 20 size.
std::vector<Pixel> DrawSwitchPixels(bool on, int& width) {
  constexpr int kWidth = 73;
  constexpr int kHeight = 20;
  width = kWidth;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.hDC = dc;
  item.rcItem = {0, 0, kWidth, kHeight};
  DrawSwitch(item, on, 96);
  SelectObject(dc, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> raw(static_cast<std::size_t>(kWidth) * kHeight);
  GetDIBits(dc, bitmap, 0, kHeight, raw.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  std::vector<Pixel> pixels;
  for (std::uint32_t p : raw) {
    pixels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                      static_cast<int>(p & 0xFF)});
  }
  return pixels;
}

// Along the track's middle row (inside the frame, where only the track's fill and
// the thumb are), the thumb has its colour and its side.
TEST(SwitchTest, ThumbIsHighlightOnTheRightWhenOnAndActiveBorderOnTheLeftWhenOff) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF active_border = GetSysColor(COLOR_ACTIVEBORDER);
  ASSERT_NE(highlight, active_border);
  ASSERT_NE(GetSysColor(COLOR_BTNFACE), active_border);  // the track's fill
  ASSERT_NE(GetSysColor(COLOR_BTNFACE), highlight);
  constexpr int kTrackLeft = 2;    // the focus rectangle's room
  constexpr int kTrackWidth = 44;  // at 96 DPI
  constexpr int kMiddleRow = 10;   // of 20
  struct Case {
    bool on;
    COLORREF thumb;
    COLORREF absent;
  };
  for (const Case& c :
       {Case{true, highlight, active_border}, Case{false, active_border, highlight}}) {
    SCOPED_TRACE(c.on ? "on" : "off");
    int width = 0;
    const std::vector<Pixel> pixels = DrawSwitchPixels(c.on, width);
    auto is = [](const Pixel& p, COLORREF colour) {
      return p.r == GetRValue(colour) && p.g == GetGValue(colour) && p.b == GetBValue(colour);
    };
    int left_thumb = 0, right_thumb = 0, absent = 0;
    for (int x = kTrackLeft + 2; x < kTrackLeft + kTrackWidth - 2; ++x) {
      const Pixel& p = pixels[static_cast<std::size_t>(kMiddleRow * width + x)];
      absent += is(p, c.absent) ? 1 : 0;
      if (!is(p, c.thumb)) continue;
      (x < kTrackLeft + kTrackWidth / 2 ? left_thumb : right_thumb) += 1;
    }
    EXPECT_EQ(absent, 0);
    EXPECT_GE(c.on ? right_thumb : left_thumb, 8);  // a disc 10 pixels across
    EXPECT_EQ(c.on ? left_thumb : right_thumb, 0);
  }
}

TEST_F(PicturesTest, ApplicationIconIsBlue) {
  HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
  HDC dc = GetDC(nullptr);
  const std::vector<Pixel> pixels = ReadBitmap(dc, info.hbmColor, bitmap.bmWidth);
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_GE(Count(pixels, IsBlue), bitmap.bmWidth * bitmap.bmWidth / 3);
}

}  // namespace
}  // namespace zek::win::testing
