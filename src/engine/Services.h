#pragma once
// Per-scene lookup of shared services by type (HTTP client, Bluetooth central, settings...), so components get
// them from their scene instead of from globals.
#include <typeindex>
#include <unordered_map>

namespace engine {

class Services {
 public:
  template <class T>
  void Set(T* service) {
    map_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* Get() const {
    auto it = map_.find(std::type_index(typeid(T)));
    return it == map_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<std::type_index, void*> map_;
};

}  // namespace engine
