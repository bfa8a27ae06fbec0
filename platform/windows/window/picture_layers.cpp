#include "platform/windows/window/picture_layers.h"

#include <array>

namespace zek::win {
namespace {

// Blue marks a normal node, orange a highlighted one.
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

constexpr Picture kAppIcon = {Tone::Blue, {Layer::Tile, Layer::RadioWaves}};

constexpr PictureColour kBlue = {0x1E, 0x6F, 0xD9};
constexpr PictureColour kOrange = {0xF2, 0x8C, 0x1C};
constexpr PictureColour kRed = {0xD9, 0x1E, 0x1E};
constexpr PictureColour kMetal = {0xA8, 0xB0, 0xB8};
constexpr PictureColour kMetalEdge = {0x70, 0x78, 0x80};
constexpr PictureColour kWhite = {0xFF, 0xFF, 0xFF};

PictureColour ToneColour(Tone tone) {
  return tone == Tone::Blue ? kBlue : kOrange;
}

void DrawDongle(PicturePainter& p, PictureColour tone) {
  p.Rect(20, 12, 30, 22, kMetalEdge);  // plug
  p.Rect(21, 13, 29, 21, kMetal);
  p.Rect(23, 15, 25, 17.5, kMetalEdge);  // contact windows
  p.Rect(26, 15, 28, 17.5, kMetalEdge);
  p.RoundRect(2, 9, 22, 25, 4, tone);  // body
  p.Disc(7, 17, 1.8, kWhite);          // activity light
}

void DrawNoEntryBadge(PicturePainter& p) {
  p.Disc(23, 23, 9, kWhite);
  p.Disc(23, 23, 7.5, kRed);
  p.Rect(18.5, 21.5, 27.5, 24.5, kWhite);
}

void DrawTile(PicturePainter& p, PictureColour tone) {
  p.RoundRect(2, 2, 30, 30, 6, tone);
}

void DrawRadioWaves(PicturePainter& p) {
  constexpr double kCx = 9, kCy = 23;
  p.Disc(kCx, kCy, 2.6, kWhite);
  for (double radius : {7.0, 12.0, 17.0}) p.QuarterArc(kCx, kCy, radius, 2.6, kWhite);
}

void DrawLinkedArrows(PicturePainter& p) {
  constexpr double kShaft = 2.6;
  p.Line(7, 11, 20, 11, kShaft, kWhite);  // to the right, above
  const GridPoint right_head[] = {{19, 6}, {26, 11}, {19, 16}};
  p.Polygon(right_head, kWhite);
  p.Line(12, 21, 25, 21, kShaft, kWhite);  // to the left, below
  const GridPoint left_head[] = {{13, 16}, {6, 21}, {13, 26}};
  p.Polygon(left_head, kWhite);
}

void DrawWhiteCross(PicturePainter& p) {
  constexpr double kStroke = 4;
  p.Line(10, 10, 22, 22, kStroke, kWhite);
  p.Line(22, 10, 10, 22, kStroke, kWhite);
}

void DrawLayer(PicturePainter& p, Layer layer, PictureColour tone) {
  switch (layer) {
    case Layer::None:
      break;
    case Layer::Dongle:
      DrawDongle(p, tone);
      break;
    case Layer::NoEntryBadge:
      DrawNoEntryBadge(p);
      break;
    case Layer::Tile:
      DrawTile(p, tone);
      break;
    case Layer::RadioWaves:
      DrawRadioWaves(p);
      break;
    case Layer::LinkedArrows:
      DrawLinkedArrows(p);
      break;
    case Layer::WhiteCross:
      DrawWhiteCross(p);
      break;
  }
}

void DrawPicture(const Picture& picture, PicturePainter& painter) {
  for (Layer layer : picture.layers) DrawLayer(painter, layer, ToneColour(picture.tone));
}

}  // namespace

void DrawTreePicture(int index, PicturePainter& painter) {
  DrawPicture(kTreePictures.at(static_cast<std::size_t>(index)), painter);
}

void DrawAppIcon(PicturePainter& painter) {
  DrawPicture(kAppIcon, painter);
}

}  // namespace zek::win
