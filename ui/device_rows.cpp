#include "ui/device_rows.h"

#include <algorithm>

#include "common/texts.h"
#include "ui/device_tree.h"

namespace zek {
namespace {

constexpr std::string_view kTipLineBreak = "\r\n";

}  // namespace

std::string SlotSummaryText(const TDevPara& entry) {
  if (!entry.thread) return std::string(texts::kSummaryStopped);
  const int in_use = std::clamp(entry.subs, 0, kSlotCount);
  const auto connected =
      std::count(entry.connected.begin(), entry.connected.begin() + in_use, true);
  std::string text(texts::kSummaryHosts);
  text += std::to_string(connected);
  text += texts::kSummaryOf;
  text += std::to_string(in_use);
  return text;
}

bool NameHidesSerial(std::string_view node_text, std::string_view serial) {
  return !serial.empty() && node_text.find(serial) == std::string_view::npos;
}

std::string CompactRowText(std::string_view node_text, std::string_view serial,
                           const TDevPara& entry) {
  std::string text(node_text);
  if (NameHidesSerial(node_text, serial)) {
    text += texts::kRowSeparator;
    text += serial;
  }
  text += texts::kRowSeparator;
  text += SlotSummaryText(entry);
  return text;
}

std::string DeviceTipText(std::string_view node_text, std::string_view serial,
                          const TDevPara& entry) {
  std::string text(node_text);
  text += kTipLineBreak;
  text += texts::kTipSerial;
  text += serial;
  const int in_use = std::clamp(entry.subs, 0, kSlotCount);
  for (int k = 0; k < kSlotCount; ++k) {
    text += kTipLineBreak;
    text += texts::kTipSlotPrefix;
    text += std::to_string(k + 1);
    text += texts::kTipSlotSeparator;
    text += k < in_use ? SlotText(entry, k) : std::string(texts::kSlotDisabled);
  }
  return text;
}

std::string SelectedSerialText(std::string_view node_text, std::string_view serial) {
  if (!NameHidesSerial(node_text, serial)) return {};
  std::string text(texts::kTipSerial);
  text += serial;
  return text;
}

}  // namespace zek
