/*
 * Keeps the hint area in step with whether the foreground process blinds the hooks. Start
 * subscribes to foreground changes and checks the current window at once. Each change then goes
 * through ForegroundChanged, and Show writes the hint only when the state it shows flips. Stop and
 * the destructor end the subscription.
 */
#include "ui/elevated_foreground.h"

#include <utility>

#include "common/texts.h"

namespace zek {

ElevatedForegroundHint::ElevatedForegroundHint(PanelView& view, ForegroundSystem* system,
                                               std::function<void()> blinded)
    : view_(view), system_(system), blinded_(std::move(blinded)) {}

ElevatedForegroundHint::~ElevatedForegroundHint() {
  // The watch callback captures this, so it is dropped here while it can still fire.
  if (watching_) system_->Unwatch();
}

void ElevatedForegroundHint::Start() {
  if (system_ == nullptr || watching_) return;
  // Without the notice the hint stays as it is: direct control works all the same.
  watching_ = system_->Watch([this](std::uint32_t pid) { ForegroundChanged(pid); });
  // The window already in front is judged now rather than at the next change.
  if (watching_) ForegroundChanged(system_->ForegroundProcessId());
}

void ElevatedForegroundHint::Stop() {
  if (watching_) system_->Unwatch();
  watching_ = false;
  // Restores the panel hint only if the elevated hint was showing.
  Show(false);
}

void ElevatedForegroundHint::ForegroundChanged(std::uint32_t pid) {
  if (!watching_) return;
  const bool blinds = ForegroundBlindsHooks(*system_, pid);
  // Taken before Show updates showing_, so two elevated windows in a row call blinded_ only once.
  const bool newly = blinds && !showing_;
  Show(blinds);
  if (newly && blinded_) blinded_();
}

void ElevatedForegroundHint::Show(bool elevated) {
  if (elevated == showing_) return;
  showing_ = elevated;
  view_.SetHintText(elevated ? texts::kElevatedForeground : texts::kPanelHint);
}

}  // namespace zek
