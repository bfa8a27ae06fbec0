// A hid.dll function as a real driver may return from it: BOOLEAN FALSE in the low
// byte of the return register and other bits set above it. Only a caller that reads
// the one byte the SDK declares sees the failure.
#pragma once

#include "core/hid_api.h"

namespace zek::fakes {

// HidD_GetAttributes that fills in the identity of a matching device and then
// fails: AL = 0, the other bits of EAX set. Written in x86-64 assembly for either
// calling convention; nullptr on other processors.
using GetAttributesFunction = decltype(HidApi::HidD_GetAttributes);
GetAttributesFunction DirtyFalseGetAttributes();

}  // namespace zek::fakes
