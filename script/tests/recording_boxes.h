// A MessageBoxes that remembers every box instead of showing it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/message_boxes.h"

namespace zek::testing_support {

struct TShownBox {
  std::string caption;
  std::string text;
  BoxIcon icon;
  bool operator==(const TShownBox&) const = default;
};

class RecordingBoxes : public MessageBoxes {
 public:
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) override {
    shown.push_back({std::string(caption), std::string(text), icon});
  }
  std::vector<TShownBox> shown;
};

}  // namespace zek::testing_support
