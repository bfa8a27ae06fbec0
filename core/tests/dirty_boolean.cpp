#include "core/tests/dirty_boolean.h"

#include <cstddef>

#include "core/hid_discovery.h"

#if defined(__x86_64__)
extern "C" zek::winapi::BOOLEAN ZekDirtyFalseGetAttributes(
    zek::winapi::HANDLE device, zek::winapi::HIDD_ATTRIBUTES* attributes);

// The offsets and values the assembly below writes.
static_assert(offsetof(zek::winapi::HIDD_ATTRIBUTES, VendorID) == 4);
static_assert(offsetof(zek::winapi::HIDD_ATTRIBUTES, ProductID) == 6);
static_assert(zek::kDeviceVendorId == 0x1A86 && zek::kDeviceProductId == 0x2107);

// The attributes pointer is the second argument: RDX on Windows x64, RSI in the
// System V ABI.
#if defined(_WIN32)
#define ZEK_ATTRIBUTES_REGISTER "%rdx"
#else
#define ZEK_ATTRIBUTES_REGISTER "%rsi"
#endif

asm(".text\n"
    ".globl ZekDirtyFalseGetAttributes\n"
    "ZekDirtyFalseGetAttributes:\n"
    "  movw $0x1A86, 4(" ZEK_ATTRIBUTES_REGISTER
    ")\n"  // VendorID
    "  movw $0x2107, 6(" ZEK_ATTRIBUTES_REGISTER
    ")\n"                         // ProductID
    "  movl $0xFFFFFF00, %eax\n"  // FALSE in AL, set bits above
    "  ret\n");
#endif

namespace zek::fakes {

GetAttributesFunction DirtyFalseGetAttributes() {
#if defined(__x86_64__)
  return &ZekDirtyFalseGetAttributes;
#else
  return nullptr;
#endif
}

}  // namespace zek::fakes
