#pragma once
// The scene's templates by name, so screens and games open what others registered.
#include <map>
#include <string>
#include <vector>

#include "engine/Template.h"

namespace engine {

class Log;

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
