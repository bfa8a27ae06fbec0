// The JSON-lines log file: whole lines from any thread, flushed at once so that a
// test reading the file sees every line as soon as it is written.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace zek::sim::uhid {

class LogWriter {
 public:
  // Appends to `path`; throws std::runtime_error when it cannot be opened.
  explicit LogWriter(const std::string& path);
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Milliseconds since the writer was created.
  std::int64_t Ms() const;
  void Write(const std::string& line);

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace zek::sim::uhid
