#include "sim/sim_hid_port.h"

namespace zek::sim {

void SimHidPort::Open(const std::string& path) {
  Close();
  const std::shared_ptr<SimDevice> device = bus_.Find(path);
  if (!device) return;
  std::shared_ptr<SimConnection> connection = device->Connect();
  if (!connection) return;
  std::lock_guard lock(mutex_);
  link_ = Link{device, std::move(connection)};
}

void SimHidPort::Close() {
  Link closing;
  {
    std::lock_guard lock(mutex_);
    closing = std::move(link_);
    link_ = {};
  }
  if (closing.connection) closing.connection->Close();
}

bool SimHidPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return link_.connection != nullptr;
}

SimHidPort::Link SimHidPort::CurrentLink() const {
  std::lock_guard lock(mutex_);
  return link_;
}

bool SimHidPort::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  const Link link = CurrentLink();
  if (!link.connection) return false;
  const bool read = link.connection->Read(report, length, limit);
  gone_.store(!read && link.connection->IsDetached(), std::memory_order_release);
  return read;
}

std::int32_t SimHidPort::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const Link link = CurrentLink();
  if (!link.connection) return kWriteClosed;
  return link.device->Write(*link.connection, report, limit);
}

bool SimHidPort::GetInputReport(const THIDreport& /*report*/) {
  const Link link = CurrentLink();
  return link.connection && !link.connection->IsClosed() && !link.connection->IsDetached();
}

HidPortFactory MakeSimHidPortFactory(SimBus& bus) {
  return [&bus] { return std::make_shared<SimHidPort>(bus); };
}

}  // namespace zek::sim
