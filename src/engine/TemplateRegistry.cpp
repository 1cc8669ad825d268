/*
 * Keeps object builders in a map sorted by name and hands out copies, so a template already
 * fetched stays usable after its name is registered again.
 */
#include "engine/TemplateRegistry.h"

#include "engine/Log.h"

namespace engine {

void TemplateRegistry::Register(const std::string& name, Template::Builder builder) {
  map_[name] = Template(name, std::move(builder));
}

Template TemplateRegistry::Get(const std::string& name) const {
  auto it = map_.find(name);
  if (it == map_.end()) {
    log_.Error("unknown template '" + name + "'");
    // It tests false; Build on it would dereference a null builder.
    return {};
  }
  return it->second;
}

std::vector<std::string> TemplateRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : map_) out.push_back(k);
  return out;
}

}  // namespace engine
