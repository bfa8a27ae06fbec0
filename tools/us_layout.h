// Printable ASCII on a US keyboard: the key usage (HID Keyboard page) that types
// each character, and whether Shift is held for it.
#pragma once

#include <cstdint>
#include <optional>

namespace zek {

struct UsKeyStroke {
  std::uint8_t usage;
  bool shift;
};

// nullopt for anything but the printable characters ' ' … '~'.
std::optional<UsKeyStroke> UsKeyStrokeOf(char c);

}  // namespace zek
