#pragma once
// Liveness of an object for the weak references that watch it.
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

}  // namespace engine
