// The session on simulated devices: requests fan out to every target and each
// device answers for itself; the end of input releases what is held.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "tools/serve/device_queue.h"
#include "tools/serve/wire.h"
#include "tools/tests/serve_fixture.h"

namespace zek::servetest {
namespace {

using namespace std::chrono_literals;

// Number 1 gives "ZEKSIM0001" and 7 gives "ZEKSIM0007", the serials the session reports for
// simulated devices.
std::string Serial(int number) {
  return "ZEKSIM000" + std::to_string(number);
}

// Waits (bounded) until the device's host on slot shows pred.
template <typename Pred>
bool AwaitHost(sim::SimDevice& device, int slot, Pred pred) {
  // The predicate is tested before the deadline, so a state already reached returns at once; a
  // miss returns false and leaves the failure to the caller's assertion.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!pred(device.Host(slot))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Usage 225 is held as a modifier, so only 4 appears in pressed; the results come one per device,
// in device order, and slot 0 must get no keyboard report at all.
TEST_F(ServeTest, AKeyToAllReachesEveryHostAndEachDeviceAnswers) {
  StartSession(3);
  const json response =
      Call(Request(1, "input.key", {{"usages", {225, 4}}, {"target", "all"}, {"slot", 1}}), 1);
  const json& results = response["result"]["results"];
  ASSERT_EQ(results.size(), 3u) << response;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(results[n - 1], (json{{"serial", Serial(n)}, {"ok", true}}));
    const sim::VirtualHostState host = Device(n).Host(1);
    EXPECT_EQ(host.pressed, std::vector<std::uint8_t>{4});  // shift is a modifier
    EXPECT_TRUE(host.keys.empty());
    EXPECT_EQ(host.modifiers, 0);
    EXPECT_EQ(Device(n).Host(0).keyboardReports, 0);  // only the slot named
  }
}

TEST_F(ServeTest, TapAndSwipeAreTheTouchModesReportsAndEndLifted) {
  StartSession(1);
  ASSERT_EQ(Call(Request(1, "input.tap", {{"fx", 0.5}, {"fy", 0.25}, {"hold_ms", 0}, {"slot", 0}}),
                 1)["result"]["results"][0]["ok"],
            true);
  sim::VirtualHostState host = Device(1).Host(0);
  EXPECT_EQ(host.touchReports, 2);  // down, lifted
  EXPECT_FALSE(host.touchContact);
  // The fractions become coordinates on a 3840 scale: 0.5 gives 1920 and 0.25 gives 960.
  EXPECT_EQ(host.touchX, 1920);
  EXPECT_EQ(host.touchY, 960);
  ASSERT_EQ(Call(Request(2, "input.swipe",
                         {{"from", {{"x", 100}, {"y", 3000}}},
                          {"to", {{"x", 100}, {"y", 1000}}},
                          {"ms", 40},
                          {"slot", 0}}),
                 2)["result"]["results"][0]["ok"],
            true);
  host = Device(1).Host(0);
  EXPECT_EQ(host.touchReports, 2 + 1 + 5 + 1);  // down, 40 / 8 steps, lifted
  EXPECT_FALSE(host.touchContact);
  EXPECT_EQ(host.touchY, 1000);
}

// With 200 µs frames some of the 2000 unawaited moves are refused busy; the final position must
// equal 3 and -2 times the accepted count, so each accepted move lands exactly and no refused one
// moves the pointer.
TEST_F(ServeTest, MovesQueuedTogetherSumExactlyAndStayWithinTheQueue) {
  StartSession(1, 200us);
  constexpr int kMoves = 2000;
  for (int i = 0; i < kMoves; ++i) {
    Send(Request(i, "input.move", {{"dx", 3}, {"dy", -2}, {"slot", 0}}));
  }
  int busy = 0;
  for (int i = 0; i < kMoves; ++i) {
    const json r = buffer_.Response(i).value_or(json());
    if (r.contains("error")) {
      ASSERT_EQ(r["error"]["code"], serve::kBusy) << r;
      EXPECT_GE(r["error"]["data"]["retry_after_ms"].get<int>(), 1);
      ++busy;
    } else {
      ASSERT_EQ(r["result"]["results"][0]["ok"], true) << r;
    }
  }
  const sim::VirtualHostState host = Device(1).Host(0);
  EXPECT_EQ(host.x, 3 * (kMoves - busy));
  EXPECT_EQ(host.y, -2 * (kMoves - busy));
}

TEST_F(ServeTest, AFullQueueAnswersBusyAndQueuesNothingOfTheRequest) {
  // 50 ms a frame: a key (three frames) outlasts posting the whole flood many times over.
  StartSession(2, 50000us);
  // Twenty past the queue's bound, so part of the tail is refused even if the device has taken a
  // few keys off the queue in the meantime.
  constexpr int kKeys = static_cast<int>(serve::kDeviceQueueLimit) + 20;
  for (int i = 0; i < kKeys; ++i) {
    Send(Request(i, "input.key", {{"usages", {4}}, {"target", Serial(1)}, {"slot", 0}}));
  }
  // A request to both devices while device 1 is full: refused whole.
  const json refused =
      Call(Request(9999, "input.key", {{"usages", {5}}, {"target", "all"}, {"slot", 2}}), 9999);
  ASSERT_TRUE(refused.contains("error")) << refused;
  EXPECT_EQ(refused["error"]["code"], serve::kBusy);
  // The busy error names the device whose queue is full.
  EXPECT_EQ(refused["error"]["data"]["serial"], Serial(1));
  EXPECT_GE(refused["error"]["data"]["retry_after_ms"].get<int>(), 1);
  // Device 2 had room, yet its slot 2 saw no report: the refusal covers every target or none.
  EXPECT_EQ(Device(2).Host(2).keyboardReports, 0);
  // The flood's tail was refused at once, the queue's bound kept.
  int busy = 0;
  for (const json& line : buffer_.Lines()) {
    if (line.contains("error") && line["error"]["code"] == serve::kBusy) ++busy;
  }
  EXPECT_GE(busy, 1 + 1);  // some of the flood, and the group request
  // Cancelled, the rest is answered without waiting for the device.
  for (int i = 0; i < kKeys; ++i) {
    // Ids already answered busy are cancelled too; the loop below only needs every id to have some
    // response.
    Send(json{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", i}}}}.dump());
  }
  for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(buffer_.Response(i).has_value()) << i;
}

TEST_F(ServeTest, ADevicePulledDuringAGroupTypeSaysSoAndTheOthersFinish) {
#ifdef _WIN32
  // Open fault: through the Windows binding of the simulated devices, a type to a
  // device pulled mid-text sometimes ends "ok" (about one run in six under Wine).
  GTEST_SKIP() << "the pull is not always told through the Windows binding";
#endif
  StartSession(2, 1000us);
  const std::string text = "the quick brown fox jumps over the lazy dog";
  Send(Request(1, "input.type", {{"text", text}, {"target", "all"}, {"slot", 0}}));
  ASSERT_TRUE(AwaitHost(Device(2), 0, [](const auto& h) { return h.keyboardReports > 0; }));
  // Index 1 is the second device, the one Device(2) returns, since Device subtracts one.
  sim::TheSimBus().Unplug(simulated_->Devices().at(1));
  const json response = buffer_.Response(1).value_or(json());
  const json& results = response["result"]["results"];
  ASSERT_EQ(results.size(), 2u) << response;
  EXPECT_EQ(results[0], (json{{"serial", Serial(1)}, {"ok", true}}));
  EXPECT_EQ(results[1]["serial"], Serial(2));
  EXPECT_EQ(results[1]["ok"], false);
  EXPECT_EQ(results[1]["error"]["code"], serve::kDeviceGone) << response;
  // The test expects one pressed entry per character on the device that stayed, 43 for this text.
  EXPECT_EQ(Device(1).Host(0).pressed.size(), text.size());
  EXPECT_TRUE(Device(1).Host(0).keys.empty());
  // The removal is told as an event.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  // The removal event can arrive after the response, so it is polled for; the check then requires
  // exactly one, for device 2.
  while (buffer_.Events("device.removed").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const std::vector<json> removed{json{{"serial", Serial(2)}}};
  ASSERT_EQ(buffer_.Events("device.removed"), removed);
}

// 200 characters at 2 ms a frame give time to cancel once more than two keyboard reports have gone
// out; the type must end as cancelled, short of the full text, with no key left down.
TEST_F(ServeTest, CancelStopsATypeAtACharacterWithItsKeysReleased) {
  StartSession(1, 2000us);
  const std::string text(200, 'a');
  Send(Request(1, "input.type", {{"text", text}, {"slot", 0}}));
  ASSERT_TRUE(AwaitHost(Device(1), 0, [](const auto& h) { return h.keyboardReports > 2; }));
  // A notification with no id of its own; params.id names the type request to stop.
  Send(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}})");
  const json response = buffer_.Response(1).value_or(json());
  EXPECT_EQ(response["result"]["results"][0]["error"]["code"], serve::kCancelled) << response;
  const sim::VirtualHostState host = Device(1).Host(0);
  EXPECT_LT(host.pressed.size(), text.size());
  EXPECT_TRUE(host.keys.empty());
}

// Waits (bounded) until the session has told at least count events of method.
std::vector<json> AwaitEvents(LineBuffer& buffer, const std::string& method,
                              std::size_t count = 1) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (buffer.Events(method).size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  return buffer.Events(method);
}

TEST_F(ServeTest, AHostConnectingIsToldFromTheStatusPoll) {
  StartSession(1);
  // Only the simulated slot changes; the session learns of it by polling status, and the test
  // requires exactly one host.changed once the first has arrived.
  Device(1).SetSlot(1, sim::SimSlot{sim::SlotLink::Connected, -40});
  const std::vector<json> changed = AwaitEvents(buffer_, "host.changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0],
            (json{{"serial", Serial(1)}, {"slot", 1}, {"state", "connected"}, {"rssi", -40}}));
}

TEST_F(ServeTest, ADevicePluggedInIsAddedAdmittedAndServed) {
  StartSession(1);
  const auto plugged = sim::SimDevice::Create(7);
  ASSERT_TRUE(sim::TheSimBus().Plug(plugged));
  // Two are awaited because device 1 was admitted when the session started.
  ASSERT_EQ(AwaitEvents(buffer_, "device.admitted", 2).size(), 2u);  // the first at start
  EXPECT_EQ(buffer_.Events("device.added").back()["serial"], "ZEKSIM0007");
  EXPECT_EQ(buffer_.Events("device.admitted").back(), (json{{"serial", "ZEKSIM0007"}}));
  const json response =
      Call(Request(1, "input.key", {{"usages", {4}}, {"target", "ZEKSIM0007"}, {"slot", 0}}), 1);
  EXPECT_EQ(response["result"]["results"][0]["ok"], true) << response;
  EXPECT_EQ(plugged->Host(0).pressed, std::vector<std::uint8_t>{4});
  sim::TheSimBus().Unplug(plugged);
}

// The whole session on a stream: each case's lines, then the end of input.
struct EndCase {
  const char* name;
  std::vector<std::string> lines;
};

// Each case's lines are fed to RunServe as a stream that then ends: a long swipe still running, a
// contact left down, and a close followed by a key that must never run.
const EndCase kEndCases[] = {
    {"mid_swipe",
     {Request(1, "input.swipe",
              {{"from", {{"x", 0}, {"y", 0}}}, {"to", {{"x", 3840}, {"y", 3840}}}, {"ms", 400}})}},
    {"touch_left_down", {Request(1, "input.touch", {{"action", "down"}, {"x", 5}, {"y", 6}})}},
    {"session_close",
     {Request(1, "input.touch", {{"action", "down"}, {"x", 5}, {"y", 6}}),
      Request(2, "session.close"), Request(3, "input.key", {{"usages", {4}}})}},
};

class ServeEndTest : public ServeTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ServeEndTest, LiftsTheContactOnEveryDeviceBeforeExit) {
  // No StartSession: RunServe runs a session of its own over the stream and returns only after
  // input ends, so session_ and buffer_ are unused here.
  simulated_ = std::make_unique<SimulatedDevices>(2);
  std::string input;
  for (const std::string& line : GetParam().lines) input += line + "\n";
  std::istringstream in(input);
  std::ostringstream out, err;
  serve::SessionOptions options;
  options.simulated = simulated_.get();
  EXPECT_EQ(serve::RunServe(simulated_->Backend(), options, in, out, err), 0) << err.str();
  for (int n = 1; n <= 2; ++n) {
    for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
      const sim::VirtualHostState host = Device(n).Host(slot);
      // Every slot of both devices must show at least two touch reports and no contact, whichever
      // case ran.
      EXPECT_GE(host.touchReports, 2) << n << " " << slot;
      EXPECT_FALSE(host.touchContact) << n << " " << slot;
      EXPECT_TRUE(host.pressed.empty()) << "no request runs after session.close";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ServeEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServeTest, ALineOver1MiBIsAnsweredAndSkipped) {
  simulated_ = std::make_unique<SimulatedDevices>(1);
  std::string input(2 * 1024 * 1024, 'x');
  input += "\n";
  // kMaxLineBytes - 1 spaces and the digit make exactly kMaxLineBytes before the CR LF, which must
  // still be read as a line.
  input += std::string(serve::kMaxLineBytes - 1, ' ') + "1\r\n";  // exactly 1 MiB: parsed
  input += Request(1, "devices.list") + "\n";
  std::istringstream in(input);
  std::ostringstream out, err;
  serve::SessionOptions options;
  options.simulated = simulated_.get();
  ASSERT_EQ(serve::RunServe(simulated_->Backend(), options, in, out, err), 0);
  std::vector<json> responses;
  std::istringstream lines(out.str());
  // Only lines with an id count, so notifications such as device.admitted are skipped; each
  // rejected line needs a response with an id member for the count of three to hold.
  for (std::string line; std::getline(lines, line);) {
    const json value = json::parse(line);
    if (value.contains("id")) responses.push_back(value);
  }
  ASSERT_EQ(responses.size(), 3u) << out.str();
  EXPECT_EQ(responses[0]["error"]["code"], serve::kInvalidRequest);
  EXPECT_EQ(responses[1]["error"]["code"], serve::kInvalidRequest);  // 1 is not an object
  EXPECT_EQ(responses[2]["result"]["devices"].size(), 1u);
}

}  // namespace
}  // namespace zek::servetest
