#include "core/owed_wake_up.h"

#include <utility>

namespace zek {

OwedWakeUp::OwedWakeUp(std::function<bool()> post) : post_(std::move(post)) {}

void OwedWakeUp::Wake() {
  if (!post_()) owed_ = true;
}

void OwedWakeUp::PayOwed() {
  // Claimed before the post, so that two threads paying at once post once.
  if (owed_.exchange(false)) Wake();
}

}  // namespace zek
