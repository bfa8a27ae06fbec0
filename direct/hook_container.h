// Ownership of the hooks: a component owned by an owner that frees it, and
// the container that owns one hook for its lifetime.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "direct/hook_system.h"

namespace zek {

class TComponent {
 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() = default;
};

// Keeps components and frees them, the last one first, when it is destroyed.
// It also carries the hook system the hooks it owns are installed with.
class TComponentOwner {
 public:
  explicit TComponentOwner(HookSystem& hooks) : FHooks(hooks) {}
  TComponentOwner(const TComponentOwner&) = delete;
  TComponentOwner& operator=(const TComponentOwner&) = delete;
  ~TComponentOwner() {
    while (!FComponents.empty()) Free(*FComponents.back());
  }

  HookSystem& Hooks() const { return FHooks; }

  template <class C>
  C& Own(std::unique_ptr<C> component) {
    C& owned = *component;
    FComponents.push_back(std::move(component));
    return owned;
  }

  // Frees one owned component now; a component it does not own is left alone.
  void Free(const TComponent& component) {
    const auto it = std::find_if(FComponents.begin(), FComponents.end(),
                                 [&](const auto& owned) { return owned.get() == &component; });
    if (it == FComponents.end()) return;
    // Out of the list first, so the component's destructor sees a consistent owner.
    std::unique_ptr<TComponent> freed = std::move(*it);
    FComponents.erase(it);
  }

  std::size_t ComponentCount() const { return FComponents.size(); }

 private:
  HookSystem& FHooks;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};

// Owns one hook of type T (TLowLevelKeyboardHook or TLowLevelMouseHook);
// freeing the container frees the hook, which removes itself if installed.
template <class T>
class THookContainer final : public TComponent {
 public:
  explicit THookContainer(TComponentOwner& owner) : FHook(std::make_unique<T>(owner.Hooks())) {}

  T& Hook() const { return *FHook; }

  // Creates a container owned by owner and returns the hook it owns.
  static T& Construct(TComponentOwner& owner) {
    return owner.Own(std::make_unique<THookContainer>(owner)).Hook();
  }

 private:
  std::unique_ptr<T> FHook;
};

}  // namespace zek
