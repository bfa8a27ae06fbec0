// The one box of a group's script write or restore. Every target's MsgScriptWritten
// is gathered, for at most kGroupAnswerWait, and the box shows how many confirmed,
// with how many lines, and which did not answer:
//
//   C/T台设备写入脚本完成 (N行)            N: the line count most targets reported
//   NAME (SERIAL)：写入脚本完成 (n行)     a confirmed target that reported another n
//   未应答：                               when a target did not answer in time,
//   NAME (SERIAL)                          one line per such target
//   发送失败：                             when the job could not be given to a
//   NAME (SERIAL)                          target: one line each; never awaited
//
// A restore shows "C/T台设备还原默认脚本完成" and the same list of the silent.
//
// Exactly one box per job, counting only the job's own answers. A device answers
// each write once, in order, so an answer counts for the job only once the job's
// last frame has reached that device's port; one that comes earlier answers an
// earlier write and is taken without counting. A job closed with a target silent
// (a new job began, or the wait ran out) still owes that target's answer: it is
// taken without a box when it comes, for kGroupAnswerWait after the close.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_boxes.h"
#include "protocol/hid_report.h"

namespace zek {

inline constexpr std::chrono::seconds kGroupAnswerWait{10};

enum class GroupScriptJob { Write, Restore };

struct GroupScriptTarget {
  std::string name;  // the Bluetooth name when the job began
  std::string serial;
  bool refused = false;  // the job could not be given to it: not awaited
  // Whether the job's last frame has reached the device's port. Empty: it had
  // before the job began (written on the UI thread).
  std::function<bool()> handedOver = {};
};

class GroupScriptSummary {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit GroupScriptSummary(MessageBoxes& boxes) : boxes_(boxes) {}

  // A job to targets began at `now`. A summary still gathering is shown first.
  void Begin(GroupScriptJob job, std::vector<GroupScriptTarget> targets, TimePoint now);
  // A MsgScriptWritten of the device with this serial number. False when it belongs
  // to no job (the caller shows the device's own box); true when taken: counted for
  // the job, or an answer owed to an earlier one. The box is shown once every
  // target has answered.
  bool Take(std::string_view serial, const THIDbuffer& message);
  // Shows the box with the silent listed once the wait is over; forgets the answers
  // owed by closed jobs once theirs is over.
  void Tick(TimePoint now);
  bool Gathering() const { return job_.has_value(); }
  // Gathering, or owed answers of closed jobs still expected: Tick is due.
  bool Waiting() const { return job_.has_value() || !owed_.empty(); }
  // Targets that have answered the job being gathered.
  std::size_t Answered() const;

  // The box's text for the answers so far; line counts by target, nullopt: silent.
  static std::string Text(GroupScriptJob job, const std::vector<GroupScriptTarget>& targets,
                          const std::vector<std::optional<int>>& lines);

 private:
  struct OwedAnswer {
    std::string serial;
    TimePoint until;
  };
  // Every target has answered or was refused.
  bool AllSettled() const;
  // Shows the box; a target still silent owes its answer until now + the wait.
  void Finish(TimePoint now);
  // An answer of this serial owed to a closed job, now taken.
  bool TakeOwed(std::string_view serial);

  MessageBoxes& boxes_;
  std::optional<GroupScriptJob> job_;
  std::vector<GroupScriptTarget> targets_;
  std::vector<std::optional<int>> lines_;  // by target: the count reported
  TimePoint deadline_{};
  std::vector<OwedAnswer> owed_;
};

// The line count a MsgScriptWritten reports; 0 for a restore.
int ScriptWrittenLines(const THIDbuffer& message);

}  // namespace zek
