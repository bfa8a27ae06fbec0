// The byte image of one emulated HID input report. Reports are built inside
// low-level hook callbacks, so the image lives in a fixed array: no heap.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zek {

class ReportBytes {
 public:
  // The longest report: the keyboard report with its report ID.
  static constexpr std::size_t kCapacity = 9;

  // An empty report: what BuildReport gives for a kind it does not know.
  constexpr ReportBytes() = default;

  // size zero bytes; a size beyond kCapacity is cut to it.
  constexpr explicit ReportBytes(std::size_t size) : size_(std::min(size, kCapacity)) {}

  constexpr std::uint8_t* data() { return bytes_.data(); }
  constexpr const std::uint8_t* data() const { return bytes_.data(); }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr std::span<const std::uint8_t> span() const { return {bytes_.data(), size_}; }

  constexpr std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

  // Only the bytes in use take part in the comparison.
  friend constexpr bool operator==(const ReportBytes& a, const ReportBytes& b) {
    return std::ranges::equal(a.span(), b.span());
  }

 private:
  std::array<std::uint8_t, kCapacity> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace zek
