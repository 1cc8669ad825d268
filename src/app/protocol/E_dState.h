#pragma once
// Status words of a data item.
#include <string>

struct E_dState {
  static inline const std::string Ideal{"Ideal"};
  static inline const std::string CallBack{"CallBack"};
  static inline const std::string Update{"Update"};
  static inline const std::string Used{"Used"};
};
