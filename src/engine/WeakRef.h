#pragma once
// A pointer that knows when the object it points to has been destroyed, for listeners and remembered objects
// that may outlive their owner.
#include <memory>

#include "engine/LifeToken.h"

namespace engine {

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* p) : ptr_(p), alive_(p ? p->Life().Watch() : std::weak_ptr<char>{}) {}
  T* Get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Expired() const { return alive_.expired(); }
  void Reset() { *this = WeakRef(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> alive_;
};

}  // namespace engine
