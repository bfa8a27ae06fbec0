#include "platform/windows/window/pictures.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zek::win {
namespace {

// Every picture is laid out on a 32 x 32 grid and drawn as layers, first to last,
// on a white background. Blue marks a normal node, orange a highlighted one.
enum class Tone { Blue, Orange };

enum class Layer {
  None,
  Dongle,        // USB dongle: a body in the tone and a metal plug
  NoEntryBadge,  // red disc with a white bar, lower right
  Tile,          // rounded square in the tone, for the white marks below
  RadioWaves,    // idle slot
  LinkedArrows,  // connected slot
  WhiteCross,    // slot that does not exist
};

struct Picture {
  Tone tone;
  std::array<Layer, 2> layers;
};

// Index = tree image index.
constexpr std::array<Picture, kTreePictureCount> kTreePictures = {{
    {Tone::Blue, {Layer::Dongle, Layer::NoEntryBadge}},  // 0 refused or stopped device
    {Tone::Blue, {Layer::Dongle, Layer::None}},          // 1 served device
    {Tone::Orange, {Layer::Dongle, Layer::None}},        // 2 served device, selected
    {Tone::Blue, {Layer::Tile, Layer::RadioWaves}},      // 3 idle slot
    {Tone::Orange, {Layer::Tile, Layer::RadioWaves}},    // 4 idle slot, selected
    {Tone::Blue, {Layer::Tile, Layer::LinkedArrows}},    // 5 connected slot
    {Tone::Orange, {Layer::Tile, Layer::LinkedArrows}},  // 6 connected slot, selected
    {Tone::Blue, {Layer::Tile, Layer::WhiteCross}},      // 7 missing slot
    {Tone::Orange, {Layer::Tile, Layer::WhiteCross}},    // 8 missing slot, selected
}};

constexpr Picture kBlankPicture = {Tone::Blue, {Layer::None, Layer::None}};

constexpr Picture kAppIcon = {Tone::Blue, {Layer::Tile, Layer::RadioWaves}};

constexpr COLORREF kBlue = RGB(0x1E, 0x6F, 0xD9);
constexpr COLORREF kOrange = RGB(0xF2, 0x8C, 0x1C);
constexpr COLORREF kRed = RGB(0xD9, 0x1E, 0x1E);
constexpr COLORREF kMetal = RGB(0xA8, 0xB0, 0xB8);
constexpr COLORREF kMetalEdge = RGB(0x70, 0x78, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

constexpr int kGrid = 32;
// GDI draws without smoothing; drawing this much larger and averaging gives soft edges.
constexpr int kSupersample = 4;

COLORREF ToneColour(Tone tone) {
  return tone == Tone::Blue ? kBlue : kOrange;
}

// A GDI canvas in grid units (fractions allowed) over a square DIB.
class Canvas {
 public:
  explicit Canvas(int pixels) : pixels_(pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels;
    info.bmiHeader.biHeight = -pixels;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, pixels, pixels};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    SelectObject(dc_, old_bitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int At(double grid) const { return static_cast<int>(grid * pixels_ / kGrid + 0.5); }

  void RoundRect(double l, double t, double r, double b, double radius, COLORREF fill) {
    Fill fill_scope(dc_, fill);
    ::RoundRect(dc_, At(l), At(t), At(r), At(b), At(2 * radius), At(2 * radius));
  }
  void Rect(double l, double t, double r, double b, COLORREF fill) {
    RECT rc{At(l), At(t), At(r), At(b)};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &rc, brush);
    DeleteObject(brush);
  }
  void Disc(double cx, double cy, double radius, COLORREF fill) {
    Fill fill_scope(dc_, fill);
    Ellipse(dc_, At(cx - radius), At(cy - radius), At(cx + radius), At(cy + radius));
  }
  void Polygon(std::span<const POINT> grid_points, COLORREF fill) {
    std::vector<POINT> points;
    for (const POINT& p : grid_points) points.push_back({At(p.x), At(p.y)});
    Fill fill_scope(dc_, fill);
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
  }
  void Line(double x0, double y0, double x1, double y1, double width, COLORREF colour) {
    Stroke stroke(dc_, At(width), colour);
    MoveToEx(dc_, At(x0), At(y0), nullptr);
    LineTo(dc_, At(x1), At(y1));
  }
  // Quarter circle from straight up to straight right of the centre.
  void QuarterArc(double cx, double cy, double radius, double width, COLORREF colour) {
    Stroke stroke(dc_, At(width), colour);
    Arc(dc_, At(cx - radius), At(cy - radius), At(cx + radius), At(cy + radius), At(cx + radius),
        At(cy), At(cx), At(cy - radius));
  }

  // Averages kSupersample x kSupersample blocks into opaque BGRA pixels.
  std::vector<std::uint32_t> Downsampled() const {
    GdiFlush();
    const int out = pixels_ / kSupersample;
    const auto* src = static_cast<const std::uint32_t*>(bits_);
    std::vector<std::uint32_t> result(static_cast<std::size_t>(out) * out);
    for (int y = 0; y < out; ++y) {
      for (int x = 0; x < out; ++x) {
        std::array<unsigned, 3> sum{};
        for (int dy = 0; dy < kSupersample; ++dy) {
          for (int dx = 0; dx < kSupersample; ++dx) {
            const std::uint32_t p = src[(y * kSupersample + dy) * pixels_ + x * kSupersample + dx];
            for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          }
        }
        constexpr unsigned kSamples = kSupersample * kSupersample;
        std::uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < 3; ++c) pixel |= ((sum[c] + kSamples / 2) / kSamples) << (8 * c);
        result[static_cast<std::size_t>(y) * out + x] = pixel;
      }
    }
    return result;
  }

 private:
  // Solid fill, no outline, for the shape drawn while it lives.
  class Fill {
   public:
    Fill(HDC dc, COLORREF colour) : dc_(dc), brush_(CreateSolidBrush(colour)) {
      old_brush_ = SelectObject(dc_, brush_);
      old_pen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
    }
    ~Fill() {
      SelectObject(dc_, old_pen_);
      SelectObject(dc_, old_brush_);
      DeleteObject(brush_);
    }

   private:
    HDC dc_;
    HBRUSH brush_;
    HGDIOBJ old_brush_;
    HGDIOBJ old_pen_;
  };
  // Round-capped pen for the line drawn while it lives.
  class Stroke {
   public:
    Stroke(HDC dc, int width, COLORREF colour) : dc_(dc) {
      LOGBRUSH brush{BS_SOLID, colour, 0};
      pen_ = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                          static_cast<DWORD>(width), &brush, 0, nullptr);
      old_pen_ = SelectObject(dc_, pen_);
    }
    ~Stroke() {
      SelectObject(dc_, old_pen_);
      DeleteObject(pen_);
    }

   private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_pen_;
  };

  int pixels_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_bitmap_;
  void* bits_ = nullptr;
};

void DrawDongle(Canvas& c, COLORREF tone) {
  c.Rect(20, 12, 30, 22, kMetalEdge);  // plug
  c.Rect(21, 13, 29, 21, kMetal);
  c.Rect(23, 15, 25, 17.5, kMetalEdge);  // contact windows
  c.Rect(26, 15, 28, 17.5, kMetalEdge);
  c.RoundRect(2, 9, 22, 25, 4, tone);  // body
  c.Disc(7, 17, 1.8, kWhite);          // activity light
}

void DrawNoEntryBadge(Canvas& c) {
  c.Disc(23, 23, 9, kWhite);
  c.Disc(23, 23, 7.5, kRed);
  c.Rect(18.5, 21.5, 27.5, 24.5, kWhite);
}

void DrawTile(Canvas& c, COLORREF tone) {
  c.RoundRect(2, 2, 30, 30, 6, tone);
}

void DrawRadioWaves(Canvas& c) {
  constexpr double kCx = 9, kCy = 23;
  c.Disc(kCx, kCy, 2.6, kWhite);
  for (double radius : {7.0, 12.0, 17.0}) c.QuarterArc(kCx, kCy, radius, 2.6, kWhite);
}

void DrawLinkedArrows(Canvas& c) {
  constexpr double kShaft = 2.6;
  c.Line(7, 11, 20, 11, kShaft, kWhite);  // to the right, above
  const POINT right_head[] = {{19, 6}, {26, 11}, {19, 16}};
  c.Polygon(right_head, kWhite);
  c.Line(12, 21, 25, 21, kShaft, kWhite);  // to the left, below
  const POINT left_head[] = {{13, 16}, {6, 21}, {13, 26}};
  c.Polygon(left_head, kWhite);
}

void DrawWhiteCross(Canvas& c) {
  constexpr double kStroke = 4;
  c.Line(10, 10, 22, 22, kStroke, kWhite);
  c.Line(22, 10, 10, 22, kStroke, kWhite);
}

void DrawLayer(Canvas& c, Layer layer, COLORREF tone) {
  switch (layer) {
    case Layer::None:
      break;
    case Layer::Dongle:
      DrawDongle(c, tone);
      break;
    case Layer::NoEntryBadge:
      DrawNoEntryBadge(c);
      break;
    case Layer::Tile:
      DrawTile(c, tone);
      break;
    case Layer::RadioWaves:
      DrawRadioWaves(c);
      break;
    case Layer::LinkedArrows:
      DrawLinkedArrows(c);
      break;
    case Layer::WhiteCross:
      DrawWhiteCross(c);
      break;
  }
}

// An opaque 32-bit top-down DIB of `size` pixels square.
HBITMAP RenderPicture(const Picture& picture, int size) {
  Canvas canvas(size * kSupersample);
  for (Layer layer : picture.layers) DrawLayer(canvas, layer, ToneColour(picture.tone));
  const std::vector<std::uint32_t> pixels = canvas.Downsampled();

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  }
  return bitmap;
}

}  // namespace

HIMAGELIST CreateTreeImageList(int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, kTreePictureCount + 1, 0);
  auto add = [&](const Picture& picture) {
    HBITMAP bitmap = RenderPicture(picture, size);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
  };
  for (const Picture& picture : kTreePictures) add(picture);
  add(kBlankPicture);
  return list;
}

HICON CreateAppIcon(int size) {
  HBITMAP colour = RenderPicture(kAppIcon, size);
  // Every pixel is opaque: the alpha channel of the colour bitmap says so, and an
  // all-zero mask says so to code that ignores alpha.
  const std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>((size + 15) / 16 * 2) * size,
                                            0);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, mask_bits.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace zek::win
