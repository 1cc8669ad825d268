#pragma once
// A multi-listener callback list (button clicks, value changes); listeners added while it fires wait for the next fire.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  uint64_t AddListener(Listener fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
  }
  void RemoveListener(uint64_t id) {
    std::erase_if(listeners_, [id](const Slot& s) { return s.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  bool Empty() const { return listeners_.empty(); }
  void Invoke(Args... args) {
    auto copy = listeners_;  // a listener may remove itself or others
    for (auto& s : copy) s.fn(args...);
  }

 private:
  struct Slot {
    uint64_t id;
    Listener fn;
  };
  std::vector<Slot> listeners_;
  uint64_t nextId_ = 0;
};

}  // namespace engine
