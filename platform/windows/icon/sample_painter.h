// The picture painter of the build-time icon maker: plain C++, no GDI. Each pixel
// is sampled on a fine grid; a sample takes the colour of the last shape that
// covers it, and a pixel's alpha is the share of its samples any shape covers, so
// the icon's edges are soft and everything outside the shapes is transparent.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/windows/window/picture_layers.h"

namespace zek::icon {

// One pixel, straight (not premultiplied) alpha.
struct Rgba {
  std::uint8_t r, g, b, a;
};

// A square image, rows top to bottom.
struct Image {
  int size = 0;
  std::vector<Rgba> pixels;
};

class SamplePainter : public win::PicturePainter {
 public:
  explicit SamplePainter(int size);

  void RoundRect(double l, double t, double r, double b, double radius,
                 win::PictureColour fill) override;
  void Rect(double l, double t, double r, double b, win::PictureColour fill) override;
  void Disc(double cx, double cy, double radius, win::PictureColour fill) override;
  void Polygon(std::span<const win::GridPoint> points, win::PictureColour fill) override;
  void Line(double x0, double y0, double x1, double y1, double width,
            win::PictureColour colour) override;
  void QuarterArc(double cx, double cy, double radius, double width,
                  win::PictureColour colour) override;

  // Averages the samples of each pixel.
  Image Result() const;

 private:
  struct Sample {
    win::PictureColour colour;
    bool covered;
  };
  // Paints every sample whose centre, in grid units, lies inside the shape.
  void Fill(const std::function<bool(double x, double y)>& inside, win::PictureColour colour);

  int size_;
  int samples_per_side_;
  std::vector<Sample> samples_;
};

}  // namespace zek::icon
