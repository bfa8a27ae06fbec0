/*
 * Collects the session's output in a stream buffer that splits it into lines and parses each as
 * JSON under one mutex, waking any waiter on each complete line. ServeTest starts a Session on
 * simulated devices that writes into that buffer, then lets a test send lines and wait, bounded,
 * for the response with a given id. Response, Lines and Events all read the same list of parsed
 * lines, so a test can look back at every line written so far. StartSession has every device
 * admitted at full speed before it slows their frames.
 */
#include "tools/tests/serve_fixture.h"

namespace zek::servetest {

LineBuffer::int_type LineBuffer::overflow(int_type c) {
  // Returning c rather than eof reports success; an eof argument writes nothing.
  if (c != traits_type::eof()) Put(static_cast<char>(c));
  return c;
}

std::streamsize LineBuffer::xsputn(const char* s, std::streamsize n) {
  // Byte by byte, so a line written in several pieces is joined in partial_ until its newline.
  for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
  return n;
}

void LineBuffer::Put(char c) {
  std::lock_guard lock(mutex_);
  if (c != '\n') {
    partial_.push_back(c);
    return;
  }
  // json::parse throws on a line that is not valid JSON.
  lines_.push_back(json::parse(partial_));
  partial_.clear();
  added_.notify_all();
}

std::optional<json> LineBuffer::Response(const json& id) {
  std::unique_lock lock(mutex_);
  std::optional<json> found;
  // Rescans every line on each wakeup and keeps the last one whose id matches; after kWaitLimit
  // with no match it returns nullopt.
  added_.wait_for(lock, kWaitLimit, [&] {
    for (const json& line : lines_) {
      if (line.is_object() && line.contains("id") && line["id"] == id) found = line;
    }
    return found.has_value();
  });
  return found;
}

std::vector<json> LineBuffer::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<json> LineBuffer::Events(const std::string& method) {
  std::vector<json> events;
  for (const json& line : Lines()) {
    // Notifications are the objects without an id; value() gives "" for a line without a method
    // instead of throwing.
    if (line.is_object() && !line.contains("id") && line.value("method", "") == method) {
      events.push_back(line["params"]);
    }
  }
  return events;
}

void ServeTest::StartSession(int count, std::chrono::microseconds frameTime) {
  simulated_ = std::make_unique<SimulatedDevices>(count);
  serve::SessionOptions options;
  options.simulated = simulated_.get();
  session_ = std::make_unique<serve::Session>(simulated_->Backend(), options, out_);
  session_->Start();
  // Every device admitted first: the frame time slows the requests, not the admission.
  const json hello = Call(Request(-1, "session.hello"), -1);
  ASSERT_EQ(hello["result"]["devices"].size(), static_cast<std::size_t>(count));
  for (const auto& device : simulated_->Devices()) {
    sim::SimFaults faults = device->Faults();
    // The default frameTime of zero leaves frames unslowed.
    faults.frameTime = frameTime;
    device->SetFaults(faults);
  }
}

json ServeTest::Call(const std::string& line, const json& id) {
  Send(line);
  const std::optional<json> response = buffer_.Response(id);
  EXPECT_TRUE(response.has_value()) << "no response to " << line;
  return response.value_or(json());
}

std::string Request(int id, const std::string& method, const json& params) {
  json request{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (!params.is_null()) request["params"] = params;
  return request.dump();
}

}  // namespace zek::servetest
