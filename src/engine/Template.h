#pragma once
// Named builders of object trees. Screens keep the templates of what they open in p_ fields.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;

class Template {
 public:
  // Fills the freshly created root (named after the template); children come from root.AddChild.
  using Builder = std::function<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Builder builder)
      : name_(std::move(name)), builder_(std::make_shared<Builder>(std::move(builder))) {}
  const std::string& Name() const { return name_; }
  bool IsSet() const { return builder_ && *builder_; }
  explicit operator bool() const { return IsSet(); }
  void Build(GameObject& root) const { (*builder_)(root); }

 private:
  std::string name_;
  std::shared_ptr<Builder> builder_;
};

}  // namespace engine
