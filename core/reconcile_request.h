// Turns device-change notifications from any thread into reconciliations on the UI
// thread: a burst of notifications that arrive before the UI thread gets round to
// it costs one ReconcileDevices, not one per notification.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "core/ui_dispatcher.h"

namespace zek {

class ReconcileRequest {
 public:
  // reconcile runs on the UI thread (the engine's ReconcileDevices). It is never
  // run after this object is destroyed.
  ReconcileRequest(std::shared_ptr<UiDispatcher> dispatcher, std::function<void()> reconcile);
  ~ReconcileRequest();
  ReconcileRequest(const ReconcileRequest&) = delete;
  ReconcileRequest& operator=(const ReconcileRequest&) = delete;

  // Any thread; never waits. Posts a reconciliation unless one is already queued.
  void Request();

 private:
  struct State {
    std::function<void()> reconcile;
    std::atomic<bool> queued{false};
  };
  std::shared_ptr<UiDispatcher> dispatcher_;
  std::shared_ptr<State> state_;
};

}  // namespace zek
