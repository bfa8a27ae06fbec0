// zek-make-icon OUT.ico: the application icon at every size Windows asks for,
// drawn from the pictures' source. Built for and run on the build host.
#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/windows/icon/ico_file.h"
#include "platform/windows/icon/sample_painter.h"
#include "platform/windows/window/picture_layers.h"

namespace {

// Small icons, title bar and taskbar at 100 % and 150 %, Alt+Tab, Explorer's large views.
constexpr std::array<int, 5> kIconSizes = {16, 24, 32, 48, 256};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zek-make-icon OUT.ico\n");
    return 2;
  }
  std::vector<zek::icon::Image> images;
  for (int size : kIconSizes) {
    zek::icon::SamplePainter painter(size);
    zek::win::DrawAppIcon(painter);
    images.push_back(painter.Result());
  }
  const std::vector<std::uint8_t> bytes = zek::icon::IcoFileBytes(images);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "zek-make-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
