#pragma once
// Named builders of object trees. Screens keep the templates of what they open in p_ fields.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Log;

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

class TemplateRegistry {
 public:
  explicit TemplateRegistry(Log& log) : log_(log) {}
  void Register(const std::string& name, Template::Builder builder);
  bool Has(const std::string& name) const { return map_.count(name) != 0; }
  // An unknown name gives an empty template and an error line.
  Template Get(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  Log& log_;
  std::map<std::string, Template> map_;
};

}  // namespace engine
