#include "ui/elevated_foreground.h"

#include "common/texts.h"

namespace zek {

bool ForegroundBlindsHooks(ProcessQuery& query, std::uint32_t pid) {
  const std::uint32_t own_pid = query.CurrentProcessId();
  if (pid == 0 || pid == own_pid) return false;
  const std::optional<std::uint32_t> theirs = query.IntegrityLevel(pid);
  // An elevated process keeps a normal one from its token: the refusal is the sign.
  if (!theirs) return true;
  const std::optional<std::uint32_t> ours = query.IntegrityLevel(own_pid);
  return ours && *theirs > *ours;
}

ElevatedForegroundHint::ElevatedForegroundHint(PanelView& view, ForegroundSystem* system)
    : view_(view), system_(system) {}

ElevatedForegroundHint::~ElevatedForegroundHint() {
  if (watching_) system_->Unwatch();
}

void ElevatedForegroundHint::Start() {
  if (system_ == nullptr || watching_) return;
  // Without the notice the hint stays as it is: direct control works all the same.
  watching_ = system_->Watch([this](std::uint32_t pid) { ForegroundChanged(pid); });
  if (watching_) ForegroundChanged(system_->ForegroundProcessId());
}

void ElevatedForegroundHint::Stop() {
  if (watching_) system_->Unwatch();
  watching_ = false;
  Show(false);
}

void ElevatedForegroundHint::ForegroundChanged(std::uint32_t pid) {
  if (watching_) Show(ForegroundBlindsHooks(*system_, pid));
}

void ElevatedForegroundHint::Show(bool elevated) {
  if (elevated == showing_) return;
  showing_ = elevated;
  view_.SetHintText(elevated ? texts::kElevatedForeground : texts::kPanelHint);
}

}  // namespace zek
