#include "core/dev_para.h"

#include <utility>

namespace zek {

void StopDeviceThread(TDevPara* entry) {
  if (entry == nullptr || !entry->thread) return;
  // The entry's own reference keeps the object alive through both steps, even when
  // the reader has just ended its last pass.
  std::shared_ptr<THIDthread> thread = std::move(entry->thread);
  thread->Terminate();
  thread->HIDCloseDevice();
  if (std::shared_ptr<DeviceWriter> writer = std::move(entry->writer)) writer->Stop();
}

bool IsServed(const TDevPara* entry) {
  return entry != nullptr && entry->thread != nullptr && entry->admitted;
}

}  // namespace zek
