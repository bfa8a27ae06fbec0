// The serve session's tests in-process: N simulated devices on a fresh bus, a
// Session on them, its output collected line by line for the test to wait on
// (bounded) and read.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/sim_hid_api.h"
#include "tools/serve/session.h"
#include "tools/simulated_devices.h"

namespace zek::servetest {

using nlohmann::json;

// Every wait of these tests ends after this; a test that hits it fails.
inline constexpr std::chrono::seconds kWaitLimit{20};

// The session's output: complete lines, for another thread to wait on.
class LineBuffer final : public std::streambuf {
 public:
  // The first response with this id (notifications skipped), waiting for it.
  std::optional<json> Response(const json& id);
  // Every line parsed, in order.
  std::vector<json> Lines();
  // Notifications of this method, in order.
  std::vector<json> Events(const std::string& method);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void Put(char c);

  std::mutex mutex_;
  std::condition_variable added_;
  std::string partial_;
  std::vector<json> lines_;
};

// With simulate == 0 no devices are plugged (a test plugs its own).
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::TheSimBus().Reset(); }
  void TearDown() override {
    session_.reset();
    simulated_.reset();
    sim::TheSimBus().Reset();
  }

  // count simulated devices, each taking frameTime per frame.
  void StartSession(int count, std::chrono::microseconds frameTime = {});
  // A request line; its response (waited for, bounded).
  json Call(const std::string& line, const json& id);
  void Send(const std::string& line) { session_->HandleLine(line); }
  sim::SimDevice& Device(int number) { return *simulated_->Devices().at(number - 1); }

  std::unique_ptr<SimulatedDevices> simulated_;
  LineBuffer buffer_;
  std::ostream out_{&buffer_};
  std::unique_ptr<serve::Session> session_;
};

// A request line: {"jsonrpc":"2.0","id":id,"method":method,"params":params}.
std::string Request(int id, const std::string& method, const json& params = nullptr);

}  // namespace zek::servetest
