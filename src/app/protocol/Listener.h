#pragma once
// One replaceable callback field (the last registration wins). A listener registered with an owner (a component
// or object) falls silent once that owner is destroyed, so a report never reaches a screen that is gone.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <class... Args>
class Listener {
 public:
  using Fun = std::function<void(Args...)>;

  void Set(Fun fun) {
    // A callee replacing its own listener must not destroy the function that is running.
    if (depth_ > 0 && fun_) retired_.push_back(std::move(fun_));
    fun_ = fun ? std::make_shared<const Fun>(std::move(fun)) : nullptr;
    owned_ = false;
    owner_.reset();
  }
  template <class Owner>
  void Set(Owner& owner, Fun fun) {
    Set(std::move(fun));
    owned_ = true;
    owner_ = owner.Life().Watch();
  }
  void Clear() { Set(Fun{}); }
  bool IsSet() const { return fun_ && !(owned_ && owner_.expired()); }
  explicit operator bool() const { return IsSet(); }

  // False when there is no live listener. The callee may replace the listener while it runs.
  template <class... CallArgs>
  bool operator()(CallArgs&&... args) const {
    if (!IsSet()) return false;
    const Fun* f = fun_.get();
    Depth guard{*this};
    (*f)(std::forward<CallArgs>(args)...);
    return true;
  }

 private:
  struct Depth {
    const Listener& l;
    explicit Depth(const Listener& listener) : l(listener) { ++l.depth_; }
    ~Depth() {
      if (--l.depth_ == 0) l.retired_.clear();
    }
  };
  std::shared_ptr<const Fun> fun_;
  bool owned_ = false;
  std::weak_ptr<char> owner_;
  mutable int depth_ = 0;
  mutable std::vector<std::shared_ptr<const Fun>> retired_;
};
