/*
 * SamplePainter rasterises picture shapes onto a grid of 8 × 8 samples per pixel. Each drawing
 * call passes Fill a predicate in picture-grid units, and Fill stamps the colour on every sample
 * whose centre passes it, overwriting whatever an earlier shape left there. The order of drawing
 * calls therefore decides which shape shows on top. Result then folds each pixel's block of
 * samples into one straight-alpha pixel.
 */
#include "platform/windows/icon/sample_painter.h"

#include <algorithm>
#include <cmath>

namespace zek::icon {
namespace {

// Samples per pixel side: 8 x 8 = 64 coverage levels, smooth enough at 16 px.
constexpr int kSamplesPerPixel = 8;

double Distance(double x0, double y0, double x1, double y1) {
  return std::hypot(x1 - x0, y1 - y0);
}

double DistanceToSegment(double x, double y, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length_squared = dx * dx + dy * dy;
  // The projection parameter is clamped to 0..1 so points beyond an end measure to that end. A
  // zero-length segment gets t = 0 and becomes the distance to its single point.
  double t = length_squared > 0 ? ((x - x0) * dx + (y - y0) * dy) / length_squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return Distance(x, y, x0 + t * dx, y0 + t * dy);
}

}  // namespace

SamplePainter::SamplePainter(int size)
    : size_(size),
      samples_per_side_(size * kSamplesPerPixel),
      samples_(static_cast<std::size_t>(samples_per_side_) * samples_per_side_,
               Sample{{0, 0, 0}, false}) {}

void SamplePainter::Fill(const std::function<bool(double x, double y)>& inside,
                         win::PictureColour colour) {
  // Sample centres sit at (i + 0.5) × grid_per_sample, so the whole picture grid is spanned at any
  // output size; a 16 px image has 128 samples per side.
  const double grid_per_sample = static_cast<double>(win::kPictureGrid) / samples_per_side_;
  for (int row = 0; row < samples_per_side_; ++row) {
    const double y = (row + 0.5) * grid_per_sample;
    for (int column = 0; column < samples_per_side_; ++column) {
      const double x = (column + 0.5) * grid_per_sample;
      if (inside(x, y)) {
        samples_[static_cast<std::size_t>(row) * samples_per_side_ + column] = {colour, true};
      }
    }
  }
}

void SamplePainter::RoundRect(double l, double t, double r, double b, double radius,
                              win::PictureColour fill) {
  Fill(
      [=](double x, double y) {
        if (x < l || x >= r || y < t || y >= b) return false;
        // Inside unless in a corner square and beyond that corner's circle.
        const double cx = std::clamp(x, l + radius, r - radius);
        const double cy = std::clamp(y, t + radius, b - radius);
        return Distance(x, y, cx, cy) <= radius;
      },
      fill);
}

void SamplePainter::Rect(double l, double t, double r, double b, win::PictureColour fill) {
  Fill([=](double x, double y) { return x >= l && x < r && y >= t && y < b; }, fill);
}

void SamplePainter::Disc(double cx, double cy, double radius, win::PictureColour fill) {
  Fill([=](double x, double y) { return Distance(x, y, cx, cy) <= radius; }, fill);
}

void SamplePainter::Polygon(std::span<const win::GridPoint> points, win::PictureColour fill) {
  const std::vector<win::GridPoint> corners(points.begin(), points.end());
  // Even-odd rule, as GDI's default polygon fill mode.
  Fill(
      [&corners](double x, double y) {
        bool inside = false;
        // j trails i and starts at the last corner, so the closing edge from the last corner back
        // to the first is tested too.
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
          const win::GridPoint& a = corners[i];
          const win::GridPoint& b = corners[j];
          // The edge counts only if it straddles y, with one end above and one at or below, so a
          // shared vertex is counted once. Straddling also means a.y differs from b.y, so the
          // division is never by zero.
          if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
          }
        }
        return inside;
      },
      fill);
}

void SamplePainter::Line(double x0, double y0, double x1, double y1, double width,
                         win::PictureColour colour) {
  Fill([=](double x, double y) { return DistanceToSegment(x, y, x0, y0, x1, y1) <= width / 2; },
       colour);
}

void SamplePainter::QuarterArc(double cx, double cy, double radius, double width,
                               win::PictureColour colour) {
  Fill(
      [=](double x, double y) {
        // Grid y grows downwards: the quarter lies right of and above the centre.
        if (x >= cx && y <= cy) return std::abs(Distance(x, y, cx, cy) - radius) <= width / 2;
        // Outside the quarter, only round caps at the arc's two ends remain: (cx + radius, cy) and
        // (cx, cy − radius).
        return Distance(x, y, cx + radius, cy) <= width / 2 ||
               Distance(x, y, cx, cy - radius) <= width / 2;
      },
      colour);
}

Image SamplePainter::Result() const {
  Image image{size_, std::vector<Rgba>(static_cast<std::size_t>(size_) * size_)};
  constexpr int kSamples = kSamplesPerPixel * kSamplesPerPixel;
  for (int py = 0; py < size_; ++py) {
    for (int px = 0; px < size_; ++px) {
      unsigned r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamplesPerPixel; ++sy) {
        for (int sx = 0; sx < kSamplesPerPixel; ++sx) {
          const Sample& s =
              samples_[static_cast<std::size_t>(py * kSamplesPerPixel + sy) * samples_per_side_ +
                       px * kSamplesPerPixel + sx];
          if (!s.covered) continue;
          r += s.colour.r;
          g += s.colour.g;
          b += s.colour.b;
          ++covered;
        }
      }
      Rgba& out = image.pixels[static_cast<std::size_t>(py) * size_ + px];
      // A pixel no shape touches becomes fully transparent, which the .ico mask then marks.
      if (covered == 0) {
        out = {0, 0, 0, 0};
        continue;
      }
      // Colour is averaged over covered samples only, so uncovered samples do not darken edges;
      // coverage goes to alpha instead. Rounded division: a sum of 100 over 3 samples gives (100 +
      // 1) / 3 = 33.
      const auto average = [covered](unsigned sum) {
        return static_cast<std::uint8_t>((sum + covered / 2) / covered);
      };
      // Alpha is coverage rounded to 0..255: 32 of 64 samples gives (8160 + 32) / 64 = 128.
      out = {average(r), average(g), average(b),
             static_cast<std::uint8_t>((covered * 255 + kSamples / 2) / kSamples)};
    }
  }
  return image;
}

}  // namespace zek::icon
