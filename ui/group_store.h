// Where the group is kept between runs: a small file, read once at start-up and
// replaced whole after every change. The Windows layer implements it over a file;
// tests use memory.
#pragma once

#include <string>
#include <string_view>

namespace zek {

struct GroupStoreContent {
  enum class State {
    Missing,     // nothing kept yet: a first start
    Read,        // text holds the file's bytes
    Unreadable,  // the file exists but could not be read
  };
  State state = State::Missing;
  // At most kMaxGroupFileBytes + 1 bytes, so a huge file is known as such unread.
  std::string text;
};

class GroupStore {
 public:
  virtual ~GroupStore() = default;
  virtual GroupStoreContent Read() = 0;
  // Replaces the kept file by `text`, whole or not at all: a failure or a crash
  // halfway leaves the old file. False when it could not be replaced.
  virtual bool Replace(std::string_view text) = 0;
};

}  // namespace zek
