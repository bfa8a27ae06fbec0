#include "platform/windows/icon/ico_file.h"

#include <stdexcept>

namespace zek::icon {
namespace {

// File header (6 bytes), little-endian:
//   0 u16 reserved 0 | 2 u16 type 1 = icon | 4 u16 image count
// Directory entry (16 bytes) per image:
//   0 u8 width (0 = 256) | 1 u8 height (0 = 256) | 2 u8 palette colours 0 | 3 u8 reserved 0
//   4 u16 planes 1 | 6 u16 bits per pixel 32 | 8 u32 image bytes | 12 u32 image offset
// Image: BITMAPINFOHEADER (40 bytes) with height = 2 x size (colour rows, then mask
// rows), BGRA rows bottom-up, then the 1-bit AND mask rows bottom-up, each padded
// to 4 bytes; a mask bit is 1 where the pixel is fully transparent.
constexpr std::size_t kFileHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint16_t kTypeIcon = 1;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr int kLargestSize = 256;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::size_t MaskRowBytes(int size) {
  return static_cast<std::size_t>((size + 31) / 32 * 4);
}

std::vector<std::uint8_t> DibBytes(const Image& image) {
  const int size = image.size;
  std::vector<std::uint8_t> out;
  Put32(out, kInfoHeaderBytes);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(2 * size));
  Put16(out, 1);  // planes
  Put16(out, kBitsPerPixel);
  for (int i = 0; i < 6; ++i) Put32(out, 0);  // BI_RGB, image size, resolution, palette
  for (int row = size - 1; row >= 0; --row) {
    for (int x = 0; x < size; ++x) {
      const Rgba& p = image.pixels[static_cast<std::size_t>(row) * size + x];
      out.insert(out.end(), {p.b, p.g, p.r, p.a});
    }
  }
  for (int row = size - 1; row >= 0; --row) {
    std::vector<std::uint8_t> mask(MaskRowBytes(size), 0);
    for (int x = 0; x < size; ++x) {
      if (image.pixels[static_cast<std::size_t>(row) * size + x].a == 0) {
        mask[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> IcoFileBytes(std::span<const Image> images) {
  std::vector<std::vector<std::uint8_t>> dibs;
  for (const Image& image : images) {
    if (image.size < 1 || image.size > kLargestSize) throw std::invalid_argument("icon size");
    dibs.push_back(DibBytes(image));
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, kTypeIcon);
  Put16(out, static_cast<std::uint16_t>(images.size()));
  std::size_t offset = kFileHeaderBytes + kEntryBytes * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto side =
        static_cast<std::uint8_t>(images[i].size == kLargestSize ? 0 : images[i].size);
    out.insert(out.end(), {side, side, 0, 0});
    Put16(out, 1);
    Put16(out, kBitsPerPixel);
    Put32(out, static_cast<std::uint32_t>(dibs[i].size()));
    Put32(out, static_cast<std::uint32_t>(offset));
    offset += dibs[i].size();
  }
  for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

}  // namespace zek::icon
