/*
 * Runs the serve tool as a POSIX child process joined by two pipes: the test writes request lines
 * to its stdin and reads its stdout line by line against a deadline. The constructor forks and
 * execs args[0] with args as argv, leaving stderr shared with the test. The destructor closes both
 * pipe ends, then kills and reaps a child that has not yet exited. AwaitBlocked reads /proc until
 * a signal is both blocked and caught, so a test can send it only once the child handles it; Wait
 * reaps the child and reports its exit code, or 128 plus the ending signal.
 */
#include "tools/tests/serve_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace zek::servetest {

ServeProcess::ServeProcess(const std::vector<std::string>& args) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close(to_child[1]);
    close(from_child[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails; 127 is the shell's code for a command that could not be run.
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
  // A child that exits early must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

ServeProcess::~ServeProcess() {
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  // A zero limit reaps a child that already exited, so only a live child is killed.
  if (pid_ > 0 && !Wait(std::chrono::milliseconds(0))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void ServeProcess::WriteLine(const std::string& line) {
  const std::string data = line + "\n";
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(in_, data.data() + done, data.size() - done);
    // On an error or a closed pipe the rest of the line is dropped and nothing is reported.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::optional<std::string> ServeProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::size_t lf = buffered_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffered_.substr(0, lf);
      buffered_.erase(0, lf + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{out_, POLLIN, 0};
    // A timed-out or interrupted poll loops back; the next pass recomputes what is left and
    // returns nullopt once the deadline has passed.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    // At end of file or on error, a trailing piece with no newline stays in buffered_ and is never
    // returned.
    if (n <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ServeProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void ServeProcess::Signal(int signal) {
  kill(pid_, signal);
}

bool ServeProcess::AwaitBlocked(int signal, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // SigBlk and SigCgt are hex masks where bit n-1 stands for signal n: SIGTERM (15) is bit 14,
  // mask 0x4000.
  const unsigned long long bit = 1ULL << (signal - 1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    bool blocked = false;
    bool caught = false;
    for (std::string line; std::getline(status, line);) {
      const auto has_bit = [&](std::string_view field) {
        return line.starts_with(field) &&
               (std::stoull(line.substr(field.size()), nullptr, 16) & bit) != 0;
      };
      blocked = blocked || has_bit("SigBlk:");
      caught = caught || has_bit("SigCgt:");
    }
    if (blocked && caught) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::optional<int> ServeProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Cleared so the destructor does not kill or wait on a pid that has been reaped.
      pid_ = -1;
      // A child ended by a signal reports 128 plus its number: SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zek::servetest
