/*
 * Gathers the answers of one group script job and shows its single box. Begin opens a job with an
 * empty line count per target, and Take fills a target's count from its MsgScriptWritten. Tick
 * closes the job at the deadline. Finish builds the text, turns every target still silent into an
 * owed answer, clears the job and shows the box. Take swallows owed answers before looking at any
 * job, and Tick expires them.
 */
#include "ui/group_script_summary.h"

#include <algorithm>
#include <map>
#include <utility>

#include "common/bytes.h"
#include "common/texts.h"
#include "protocol/messages.h"

namespace zek {
namespace {

constexpr char kLineBreak = '\n';

std::string NameAndSerial(const GroupScriptTarget& target) {
  std::string text = target.name;
  text += texts::kGroupSerialOpen;
  text += target.serial;
  text += texts::kGroupSerialClose;
  return text;
}

std::string LinesWritten(int lines) {
  std::string text(texts::kScriptWrittenPrefix);
  text += std::to_string(lines);
  text += texts::kScriptWrittenSuffix;
  return text;
}

// The count most targets reported; the smaller one on a tie, 0 with no answer.
int MostReported(const std::vector<std::optional<int>>& lines) {
  // Keyed by count in ascending order. The strict > keeps the first count with the most votes,
  // which is the smaller one: counts {12, 12, 8, 8, silent} give votes {8: 2, 12: 2} and return 8.
  std::map<int, int> votes;
  for (const std::optional<int>& count : lines) {
    if (count) ++votes[*count];
  }
  int most = 0;
  int best_votes = 0;
  for (const auto& [count, n] : votes) {
    if (n > best_votes) {
      most = count;
      best_votes = n;
    }
  }
  return most;
}

}  // namespace

int ScriptWrittenLines(const THIDbuffer& message) {
  // A restore answers with an empty payload, which reads as 0.
  if (MessagePayload(message).empty()) return 0;
  // The count is the little-endian 16-bit value at the payload start.
  return GetLe16(&message[kMsgPayloadOffset]);
}

std::string GroupScriptSummary::Text(GroupScriptJob job,
                                     const std::vector<GroupScriptTarget>& targets,
                                     const std::vector<std::optional<int>>& lines) {
  // Counts answers only, while targets.size() also includes refused and silent targets.
  const auto confirmed = std::count_if(lines.begin(), lines.end(),
                                       [](const std::optional<int>& n) { return n.has_value(); });
  std::string text = std::to_string(confirmed);
  text += texts::kGroupOf;
  text += std::to_string(targets.size());
  text += texts::kGroupCountSuffix;
  if (job == GroupScriptJob::Restore) {
    text += texts::kScriptRestored;
  } else {
    const int most = MostReported(lines);
    text += LinesWritten(most);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      // Only confirmed targets whose count differs from the majority get a line of their own.
      if (!lines[i] || *lines[i] == most) continue;
      text += kLineBreak;
      text += NameAndSerial(targets[i]);
      text += texts::kGroupColon;
      text += LinesWritten(*lines[i]);
    }
  }
  // The first pass lists the silent targets that were not refused, the second the refused ones, so
  // unanswered always comes before refused.
  for (const bool refused : {false, true}) {
    std::string list;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (lines[i] || targets[i].refused != refused) continue;
      list += kLineBreak;
      list += NameAndSerial(targets[i]);
    }
    if (list.empty()) continue;
    text += kLineBreak;
    text += refused ? texts::kGroupRefused : texts::kGroupUnanswered;
    text += list;
  }
  return text;
}

void GroupScriptSummary::Begin(GroupScriptJob job, std::vector<GroupScriptTarget> targets,
                               TimePoint now) {
  // A job still gathering is closed first, so its silent targets become owed answers.
  if (job_) Finish(now);
  job_ = job;
  targets_ = std::move(targets);
  lines_.assign(targets_.size(), std::nullopt);
  deadline_ = now + kGroupAnswerWait;
  // A job with no targets, or with only refused ones, shows its box at once.
  if (AllSettled()) Finish(now);
}

bool GroupScriptSummary::AllSettled() const {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!lines_[i] && !targets_[i].refused) return false;
  }
  return true;
}

bool GroupScriptSummary::TakeOwed(std::string_view serial) {
  const auto found = std::find_if(owed_.begin(), owed_.end(),
                                  [serial](const OwedAnswer& o) { return o.serial == serial; });
  if (found == owed_.end()) return false;
  owed_.erase(found);
  return true;
}

bool GroupScriptSummary::Take(std::string_view serial, const THIDbuffer& message) {
  // The device answers in order: a closed job's write came before this job's.
  if (TakeOwed(serial)) return true;
  if (!job_) return false;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    GroupScriptTarget& target = targets_[i];
    // Skips targets already answered or refused; when two targets share a serial, the first
    // unanswered one takes the answer.
    if (target.serial != serial || lines_[i] || target.refused) continue;
    // Before the job's last frame reached the port, the answer is an earlier write's.
    if (target.handedOver && !target.handedOver()) return true;
    lines_[i] = ScriptWrittenLines(message);
    // No current time is at hand; since every target is settled, no owed answer is made, and the
    // time goes unused.
    if (AllSettled()) Finish(deadline_);
    return true;
  }
  return false;
}

std::size_t GroupScriptSummary::Answered() const {
  return static_cast<std::size_t>(std::count_if(
      lines_.begin(), lines_.end(), [](const std::optional<int>& n) { return n.has_value(); }));
}

void GroupScriptSummary::Tick(TimePoint now) {
  // Owed answers whose wait has run out are forgotten; a later answer from that device goes to its
  // own box.
  std::erase_if(owed_, [now](const OwedAnswer& o) { return now >= o.until; });
  if (job_ && now >= deadline_) Finish(now);
}

void GroupScriptSummary::Finish(TimePoint now) {
  // Cleared before the box: it is modal, and answers keep arriving while it is open.
  const std::string text = Text(*job_, targets_, lines_);
  bool unanswered = false;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!lines_[i] && !targets_[i].refused) {
      // Each silent target owes its answer for one more wait, counted from this close.
      owed_.push_back({targets_[i].serial, now + kGroupAnswerWait});
      unanswered = true;
    }
  }
  job_.reset();
  targets_.clear();
  lines_.clear();
  // A silent device may not have the script: the box says so with its icon too.
  boxes_.ShowMessage(texts::kCaptionScript, text,
                     unanswered ? BoxIcon::Warning : BoxIcon::Information);
}

}  // namespace zek
