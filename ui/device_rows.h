// The texts of a device beyond its node text: the compact view's one-line row,
// the node's tooltip, and the serial shown for the selected device. The node
// text is what the tree shows; where that text hides the serial (a renamed
// device), these texts carry it.
#pragma once

#include <string>
#include <string_view>

#include "core/dev_para.h"

namespace zek {

// "主机 2/3": hosts connected of the slots the device reports; "未运行" for a
// device that is not served.
std::string SlotSummaryText(const TDevPara& entry);

// The node text hides the serial when the serial is not part of it.
bool NameHidesSerial(std::string_view node_text, std::string_view serial);

// "机架1-03  ZEKSIM0001  主机 2/3": the node text, the serial where the text
// hides it, and the slot summary.
std::string CompactRowText(std::string_view node_text, std::string_view serial,
                           const TDevPara& entry);

// The device node's tooltip: the node text, the serial, then one line per slot
// with its full state ("槽1：已连接  RSSI: -60dB", "槽3：禁用").
std::string DeviceTipText(std::string_view node_text, std::string_view serial,
                          const TDevPara& entry);

// "序列号：ZEKSIM0001" where the node text hides the serial; empty otherwise.
std::string SelectedSerialText(std::string_view node_text, std::string_view serial);

}  // namespace zek
