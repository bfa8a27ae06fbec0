// The editable source of the tree pictures and the application icon: each picture
// is a few layers of shapes on a 32 x 32 grid. Plain C++, no Windows headers, so
// that both the window (with GDI) and the build-time icon maker (on the build host)
// draw from this one description.
#pragma once

#include <cstdint>
#include <span>

namespace zek::win {

inline constexpr int kTreePictureCount = 9;
inline constexpr int kPictureGrid = 32;

struct PictureColour {
  std::uint8_t r, g, b;
};

struct GridPoint {
  double x, y;
};

// Draws in grid units (fractions allowed), every shape filled and opaque, later
// shapes over earlier ones.
class PicturePainter {
 public:
  virtual ~PicturePainter() = default;
  virtual void RoundRect(double l, double t, double r, double b, double radius,
                         PictureColour fill) = 0;
  virtual void Rect(double l, double t, double r, double b, PictureColour fill) = 0;
  virtual void Disc(double cx, double cy, double radius, PictureColour fill) = 0;
  virtual void Polygon(std::span<const GridPoint> points, PictureColour fill) = 0;
  // A straight stroke with round caps.
  virtual void Line(double x0, double y0, double x1, double y1, double width,
                    PictureColour colour) = 0;
  // The quarter circle from straight up to straight right of the centre, round caps.
  virtual void QuarterArc(double cx, double cy, double radius, double width,
                          PictureColour colour) = 0;
};

// `index` in tree image-index order, 0 .. kTreePictureCount - 1.
void DrawTreePicture(int index, PicturePainter& painter);
void DrawAppIcon(PicturePainter& painter);

}  // namespace zek::win
