// The group across restarts: restored from the store at start-up, written back
// after every change. A store that cannot be read or holds a damaged file costs
// only the restore: the status bar says so, and the next change replaces the file.
#pragma once

#include <optional>
#include <string>

#include "ui/group_file.h"
#include "ui/group_store.h"
#include "ui/panel_view.h"

namespace zek {

class GroupMemory {
 public:
  // No store: nothing is restored or kept.
  GroupMemory(GroupStore* store, PanelView& view) : store_(store), view_(view) {}

  // The serials kept by the last run; none on a first start or when the file could
  // not be used (then with a hint in the status bar).
  GroupSerials Load();
  // Writes the serials when they differ from what the file holds; a failure is
  // a hint in the status bar, and the next change tries again.
  void Save(const GroupSerials& serials);

 private:
  GroupStore* store_;
  PanelView& view_;
  std::optional<std::string> kept_;  // the file's text as last read or written
};

}  // namespace zek
