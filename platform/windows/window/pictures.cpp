#include "platform/windows/window/pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zek::win {
namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// GDI draws without smoothing; drawing this much larger and averaging gives soft edges.
constexpr int kSupersample = 4;

// The picture painter over GDI: a white square DIB, drawn in grid units.
class Canvas : public PicturePainter {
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

  int At(double grid) const { return static_cast<int>(grid * pixels_ / kPictureGrid + 0.5); }

  void RoundRect(double l, double t, double r, double b, double radius,
                 PictureColour fill) override {
    Fill fill_scope(dc_, Gdi(fill));
    ::RoundRect(dc_, At(l), At(t), At(r), At(b), At(2 * radius), At(2 * radius));
  }
  void Rect(double l, double t, double r, double b, PictureColour fill) override {
    RECT rc{At(l), At(t), At(r), At(b)};
    HBRUSH brush = CreateSolidBrush(Gdi(fill));
    FillRect(dc_, &rc, brush);
    DeleteObject(brush);
  }
  void Disc(double cx, double cy, double radius, PictureColour fill) override {
    Fill fill_scope(dc_, Gdi(fill));
    Ellipse(dc_, At(cx - radius), At(cy - radius), At(cx + radius), At(cy + radius));
  }
  void Polygon(std::span<const GridPoint> grid_points, PictureColour fill) override {
    std::vector<POINT> points;
    for (const GridPoint& p : grid_points) points.push_back({At(p.x), At(p.y)});
    Fill fill_scope(dc_, Gdi(fill));
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
  }
  void Line(double x0, double y0, double x1, double y1, double width,
            PictureColour colour) override {
    Stroke stroke(dc_, At(width), Gdi(colour));
    MoveToEx(dc_, At(x0), At(y0), nullptr);
    LineTo(dc_, At(x1), At(y1));
  }
  void QuarterArc(double cx, double cy, double radius, double width,
                  PictureColour colour) override {
    Stroke stroke(dc_, At(width), Gdi(colour));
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
  static COLORREF Gdi(PictureColour c) { return RGB(c.r, c.g, c.b); }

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

// An opaque 32-bit top-down DIB of `size` pixels square.
template <typename Draw>
HBITMAP RenderPicture(Draw draw, int size) {
  Canvas canvas(size * kSupersample);
  draw(canvas);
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
  auto add = [&](HBITMAP bitmap) {
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
  };
  for (int index = 0; index < kTreePictureCount; ++index) {
    add(RenderPicture([index](PicturePainter& p) { DrawTreePicture(index, p); }, size));
  }
  // kTreeBlankPicture: the background alone, for nodes the picture pass has not reached.
  add(RenderPicture([](PicturePainter&) {}, size));
  return list;
}

HICON CreateAppIcon(int size) {
  HBITMAP colour = RenderPicture([](PicturePainter& p) { DrawAppIcon(p); }, size);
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
