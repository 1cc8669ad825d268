#pragma once
// A pointer that knows when the object it points to has been destroyed, for listeners and remembered objects
// that may outlive their owner.
#include <memory>

namespace engine {

// Objects that can be weakly referenced own a LifeToken; it dies with them.
class LifeToken {
 public:
  LifeToken() : token_(std::make_shared<char>(0)) {}
  LifeToken(const LifeToken&) : LifeToken() {}  // a copy is a new life
  LifeToken& operator=(const LifeToken&) { return *this; }
  std::weak_ptr<char> Watch() const { return token_; }
  void End() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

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
