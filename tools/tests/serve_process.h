// zek-tool serve as a process of its own, on pipes: lines to its standard input,
// lines from its standard output, every read bounded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zek::servetest {

class ServeProcess {
 public:
  // Starts the tool with these arguments.
  explicit ServeProcess(const std::vector<std::string>& args);
  // Kills it if still running.
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  void WriteLine(const std::string& line);
  // The next line of its output; nullopt at its end or after limit.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
  // Closes its standard input.
  void CloseInput();
  void Signal(int signal);
  // Waits (at most limit) until the process both blocks the signal and catches it,
  // which it does once it is ready to handle it; false when it did not in time.
  bool AwaitBlocked(int signal, std::chrono::milliseconds limit);
  // Its exit code, waiting at most limit; nullopt when it has not exited.
  std::optional<int> Wait(std::chrono::milliseconds limit);

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffered_;
};

}  // namespace zek::servetest
