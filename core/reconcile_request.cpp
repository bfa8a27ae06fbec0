#include "core/reconcile_request.h"

#include <utility>

namespace zek {

ReconcileRequest::ReconcileRequest(std::shared_ptr<UiDispatcher> dispatcher,
                                   std::function<void()> reconcile)
    : dispatcher_(std::move(dispatcher)), state_(std::make_shared<State>()) {
  state_->reconcile = std::move(reconcile);
}

ReconcileRequest::~ReconcileRequest() {
  // Queued tasks hold the state weakly: they find it gone and do nothing.
  state_.reset();
}

void ReconcileRequest::Request() {
  if (state_->queued.exchange(true, std::memory_order_acq_rel)) return;
  dispatcher_->Post([weak = std::weak_ptr<State>(state_)] {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    // Cleared before the run: a change during the enumeration asks for another.
    state->queued.store(false, std::memory_order_release);
    state->reconcile();
  });
}

}  // namespace zek
