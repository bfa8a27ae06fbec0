/*
 * Appends whole lines to a file opened in append mode, with a mutex so lines from different
 * threads never interleave and a flush after each one; Ms counts milliseconds from construction.
 */
#include "sim/uhid/log_writer.h"

#include <stdexcept>

namespace zek::sim::uhid {

LogWriter::LogWriter(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
  if (file_ == nullptr) throw std::runtime_error("cannot open the log " + path);
}

LogWriter::~LogWriter() {
  std::fclose(file_);
}

std::int64_t LogWriter::Ms() const {
  // steady_clock is used so that wall-clock changes cannot make the times jump backwards.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void LogWriter::Write(const std::string& line) {
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace zek::sim::uhid
