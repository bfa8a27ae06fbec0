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
  if (MessagePayload(message).empty()) return 0;
  return GetLe16(&message[kMsgPayloadOffset]);
}

std::string GroupScriptSummary::Text(GroupScriptJob job,
                                     const std::vector<GroupScriptTarget>& targets,
                                     const std::vector<std::optional<int>>& lines) {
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
      if (!lines[i] || *lines[i] == most) continue;
      text += kLineBreak;
      text += NameAndSerial(targets[i]);
      text += texts::kGroupColon;
      text += LinesWritten(*lines[i]);
    }
  }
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
  if (job_) Finish();
  job_ = job;
  targets_ = std::move(targets);
  lines_.assign(targets_.size(), std::nullopt);
  deadline_ = now + kGroupAnswerWait;
  if (AllSettled()) Finish();
}

bool GroupScriptSummary::AllSettled() const {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!lines_[i] && !targets_[i].refused) return false;
  }
  return true;
}

bool GroupScriptSummary::Take(std::string_view serial, const THIDbuffer& message) {
  if (!job_) return false;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].serial != serial || lines_[i] || targets_[i].refused) continue;
    lines_[i] = ScriptWrittenLines(message);
    if (AllSettled()) Finish();
    return true;
  }
  return false;
}

std::size_t GroupScriptSummary::Answered() const {
  return static_cast<std::size_t>(std::count_if(
      lines_.begin(), lines_.end(), [](const std::optional<int>& n) { return n.has_value(); }));
}

void GroupScriptSummary::Tick(TimePoint now) {
  if (job_ && now >= deadline_) Finish();
}

void GroupScriptSummary::Finish() {
  // Cleared before the box: it is modal, and answers keep arriving while it is open.
  const std::string text = Text(*job_, targets_, lines_);
  job_.reset();
  targets_.clear();
  lines_.clear();
  boxes_.ShowMessage(texts::kCaptionScript, text, BoxIcon::Information);
}

}  // namespace zek
