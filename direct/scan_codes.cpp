#include "direct/scan_codes.h"

namespace zek {

// Shadowed records are kept on purpose: 0x2B (usage 50 never results) and
// 0x45 (Pause wins over NumLock, which arrives extended anyway).
constinit const std::array<TKeyCodeEntry, kKeyCodeCount> KeyCodeTable{{
    // Scan, HidUsage, Legend, ShiftLegend; the trailing number is the record index.
    {0x00, 0, "Unknown", ""},                     // 0
    {0x1E, 4, "A", ""},                           // 1
    {0x30, 5, "B", ""},                           // 2
    {0x2E, 6, "C", ""},                           // 3
    {0x20, 7, "D", ""},                           // 4
    {0x12, 8, "E", ""},                           // 5
    {0x21, 9, "F", ""},                           // 6
    {0x22, 10, "G", ""},                          // 7
    {0x23, 11, "H", ""},                          // 8
    {0x17, 12, "I", ""},                          // 9
    {0x24, 13, "J", ""},                          // 10
    {0x25, 14, "K", ""},                          // 11
    {0x26, 15, "L", ""},                          // 12
    {0x32, 16, "M", ""},                          // 13
    {0x31, 17, "N", ""},                          // 14
    {0x18, 18, "O", ""},                          // 15
    {0x19, 19, "P", ""},                          // 16
    {0x10, 20, "Q", ""},                          // 17
    {0x13, 21, "R", ""},                          // 18
    {0x1F, 22, "S", ""},                          // 19
    {0x14, 23, "T", ""},                          // 20
    {0x16, 24, "U", ""},                          // 21
    {0x2F, 25, "V", ""},                          // 22
    {0x11, 26, "W", ""},                          // 23
    {0x2D, 27, "X", ""},                          // 24
    {0x15, 28, "Y", ""},                          // 25
    {0x2C, 29, "Z", ""},                          // 26
    {0x02, 30, "1", "!"},                         // 27
    {0x03, 31, "2", "@"},                         // 28
    {0x04, 32, "3", "#"},                         // 29
    {0x05, 33, "4", "$"},                         // 30
    {0x06, 34, "5", "%"},                         // 31
    {0x07, 35, "6", "^"},                         // 32
    {0x08, 36, "7", "&&"},                        // 33
    {0x09, 37, "8", "*"},                         // 34
    {0x0A, 38, "9", "("},                         // 35
    {0x0B, 39, "0", ")"},                         // 36
    {0x1C, 40, "Enter", ""},                      // 37
    {0x01, 41, "Esc ", ""},                       // 38
    {0x0E, 42, "Backspace", ""},                  // 39
    {0x0F, 43, "Tab ", ""},                       // 40
    {0x39, 44, "Space", ""},                      // 41
    {0x0C, 45, "-", "_"},                         // 42
    {0x0D, 46, "=", "+"},                         // 43
    {0x1A, 47, "[", "{"},                         // 44
    {0x1B, 48, "]", "}"},                         // 45
    {0x2B, 49, "\\", "|"},                        // 46
    {0x2B, 50, "\\", "|"},                        // 47
    {0x27, 51, ";", ":"},                         // 48
    {0x28, 52, "'", "\""},                        // 49
    {0x29, 53, "·", "~"},                         // 50
    {0x33, 54, ",", "<"},                         // 51
    {0x34, 55, ".", ">"},                         // 52
    {0x35, 56, "/", "?"},                         // 53
    {0x3A, 57, "CapsLock", ""},                   // 54
    {0x3B, 58, "F1", ""},                         // 55
    {0x3C, 59, "F2", ""},                         // 56
    {0x3D, 60, "F3", ""},                         // 57
    {0x3E, 61, "F4", ""},                         // 58
    {0x3F, 62, "F5", ""},                         // 59
    {0x40, 63, "F6", ""},                         // 60
    {0x41, 64, "F7", ""},                         // 61
    {0x42, 65, "F8", ""},                         // 62
    {0x43, 66, "F9", ""},                         // 63
    {0x44, 67, "F10", ""},                        // 64
    {0x57, 68, "F11", ""},                        // 65
    {0x58, 69, "F12", ""},                        // 66
    {kScanExtended | 0x37, 70, "PrtSc", ""},      // 67
    {0x54, 70, "PrtSc", ""},                      // 68
    {0x46, 71, "Scrlock", ""},                    // 69
    {0x45, 72, "Pause", ""},                      // 70
    {kScanExtended | 0x46, 72, "Pause", ""},      // 71
    {kScanExtended | 0x52, 73, "Ins ", ""},       // 72
    {kScanExtended | 0x47, 74, "Home", ""},       // 73
    {kScanExtended | 0x49, 75, "PageUp", ""},     // 74
    {kScanExtended | 0x53, 76, "Del ", ""},       // 75
    {kScanExtended | 0x4F, 77, "End ", ""},       // 76
    {kScanExtended | 0x51, 78, "PageDown", ""},   // 77
    {kScanExtended | 0x4D, 79, "→", ""},          // 78
    {kScanExtended | 0x4B, 80, "←", ""},          // 79
    {kScanExtended | 0x50, 81, "↓", ""},          // 80
    {kScanExtended | 0x48, 82, "↑", ""},          // 81
    {0x45, 83, "NumLock", ""},                    // 82
    {kScanExtended | 0x45, 83, "NumLock", ""},    // 83
    {kScanExtended | 0x35, 84, "Pad /", ""},      // 84
    {0x37, 85, "Pad *", ""},                      // 85
    {0x4A, 86, "Pad -", ""},                      // 86
    {0x4E, 87, "Pad +", ""},                      // 87
    {kScanExtended | 0x1C, 88, "Pad Enter", ""},  // 88
    {0x4F, 89, "Pad 1", ""},                      // 89
    {0x50, 90, "Pad 2", ""},                      // 90
    {0x51, 91, "Pad 3", ""},                      // 91
    {0x4B, 92, "Pad 4", ""},                      // 92
    {0x4C, 93, "Pad 5", ""},                      // 93
    {0x4D, 94, "Pad 6", ""},                      // 94
    {0x47, 95, "Pad 7", ""},                      // 95
    {0x48, 96, "Pad 8", ""},                      // 96
    {0x49, 97, "Pad 9", ""},                      // 97
    {0x52, 98, "Pad 0", ""},                      // 98
    {0x53, 99, "Pad .", ""},                      // 99
    {0x56, 100, "\\", "|"},                       // 100
    {kScanExtended | 0x5D, 101, "App ", ""},      // 101
    {0x1D, 224, "Ctrl(L)", ""},                   // 102
    {0x2A, 225, "Shift(L)", ""},                  // 103
    {0x38, 226, "Alt(L)", ""},                    // 104
    {kScanExtended | 0x5B, 227, "Win(L)", ""},    // 105
    {kScanExtended | 0x1D, 228, "Ctrl(R)", ""},   // 106
    {kScanExtended | 0x36, 229, "Shift(R)", ""},  // 107
    {kScanExtended | 0x38, 230, "Alt(R)", ""},    // 108
    {kScanExtended | 0x5C, 231, "Win(R)", ""},    // 109
}};

std::int32_t ScanCodeToUsage(std::int32_t code) {
  for (const TKeyCodeEntry& entry : KeyCodeTable) {
    if (entry.Scan == code) return entry.HidUsage;
  }
  return 0;
}

}  // namespace zek
