/*
 * Restores the group from the store once and writes it back when its text changes. kept_ holds the
 * text last read or written, so Save skips writes that would change nothing.
 */
#include "ui/group_memory.h"

#include "common/texts.h"

namespace zek {

GroupSerials GroupMemory::Load() {
  if (store_ == nullptr) return {};
  const GroupStoreContent content = store_->Read();
  switch (content.state) {
    case GroupStoreContent::State::Missing:
      return {};
    case GroupStoreContent::State::Unreadable:
      // Treated like a damaged file: the hint is shown, and kept_ stays empty so the next Save
      // writes.
      break;
    case GroupStoreContent::State::Read:
      if (std::optional<GroupSerials> serials = ParseGroupFile(content.text)) {
        kept_ = content.text;
        return *std::move(serials);
      }
      break;
  }
  view_.SetStatusText(texts::kGroupFileIgnored);
  return {};
}

void GroupMemory::Save(const GroupSerials& serials) {
  if (store_ == nullptr) return;
  std::string text = FormatGroupFile(serials);
  if (kept_ == text) return;
  if (!store_->Replace(text)) {
    view_.SetStatusText(texts::kGroupFileNotSaved);
    return;
  }
  kept_ = std::move(text);
}

}  // namespace zek
