// zek-tool serve's request handling: the input is one line as the session reads
// it, parsed, checked as JSON-RPC, its params read and its targets resolved, on
// a session without devices. Invariants: every request (not a notification) is
// answered with exactly one JSON line, and that line is well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "tools/serve/session.h"

namespace zek::fuzz {
namespace {

// A platform without devices: requests end at their targets, never at a port.
ToolDeviceBackend NoDevices() {
  ToolDeviceBackend backend;
  backend.enumerate = [] { return THIDDeviceList{}; };
  backend.makePort = [] { return std::shared_ptr<HidPort>(); };
  return backend;
}

struct Served {
  std::ostringstream out;
  serve::Session session{NoDevices(), serve::SessionOptions{}, out};
  Served() { session.Start(); }
};

Served& TheSession() {
  static Served* const served = new Served;  // kept for every input: starting one is slow
  return *served;
}

}  // namespace
}  // namespace zek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zek::fuzz;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (size > zek::serve::kMaxLineBytes || line.find('\n') != std::string_view::npos) return 0;
  // script.write reads the file a "path" names: a fuzzer must not wait on a device node.
  if (line.find("path") != std::string_view::npos) return 0;
  Served& served = TheSession();
  served.out.str("");
  served.session.HandleLine(line);
  const std::string output = served.out.str();
  Require(IsWellFormedUtf8(output), "the session writes UTF-8");
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t lf = output.find('\n'); lf != std::string::npos; lf = output.find('\n', start)) {
    const auto value =
        nlohmann::json::parse(output.begin() + static_cast<std::ptrdiff_t>(start),
                              output.begin() + static_cast<std::ptrdiff_t>(lf), nullptr, false);
    Require(!value.is_discarded(), "every output line is JSON");
    start = lf + 1;
    ++lines;
  }
  Require(start == output.size(), "every output line ends with LF");
  Require(lines <= 1, "one line in, at most one line out");
  return 0;
}
