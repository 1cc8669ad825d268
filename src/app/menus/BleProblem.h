#pragma once
// Turns the reason the Bluetooth link gives for not starting into a line for the scan list, in the interface
// language: what is wrong and what the user can do about it.
#include <string>

class BleProblem {
 public:
  enum class Kind { NoBus, NoDaemon, Permission, NoAdapter, AdapterOff, Other };
  static Kind KindOf(const std::string& reason);
  // The line to show; an unknown reason is shown as given after a general lead-in.
  static std::string Explain(const std::string& reason);
};
