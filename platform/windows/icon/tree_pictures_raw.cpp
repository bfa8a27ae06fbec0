// zek-tree-pictures OUT.rgba: the device tree's pictures as the guides show them,
// drawn from the pictures' source at the tree's size. Built for and run on the
// build host; docs/render/render_pictures.py turns the bytes into PNG files.
//
// OUT.rgba: kTreePictureCount images in tree image-index order, each
// kPictureGrid x kPictureGrid pixels, rows top to bottom, 4 bytes per pixel
// (R, G, B, straight alpha). Nothing else: no header, no padding.
#include <cstdio>
#include <fstream>

#include "platform/windows/icon/sample_painter.h"
#include "platform/windows/window/picture_layers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zek-tree-pictures OUT.rgba\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  for (int index = 0; index < zek::win::kTreePictureCount; ++index) {
    zek::icon::SamplePainter painter(zek::win::kPictureGrid);
    zek::win::DrawTreePicture(index, painter);
    for (const zek::icon::Rgba& pixel : painter.Result().pixels) {
      const char bytes[] = {static_cast<char>(pixel.r), static_cast<char>(pixel.g),
                            static_cast<char>(pixel.b), static_cast<char>(pixel.a)};
      out.write(bytes, sizeof bytes);
    }
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "zek-tree-pictures: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
