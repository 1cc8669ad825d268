#pragma once
// A private dbus-daemon for tests: started on construction, pointed at by DBUS_SYSTEM_BUS_ADDRESS (so code that
// opens the system bus finds it), stopped (by its own process id) on destruction or Stop().
#include <string>

namespace platform::ble::testing {

class PrivateBus {
 public:
  // denyDestination: a bus name nobody may send to (as a system bus policy that shuts the user out of it).
  explicit PrivateBus(const std::string& denyDestination = "");
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Address() const { return address_; }
  const std::string& Error() const { return error_; }
  // Ends the daemon, as when the system bus goes away.
  void Stop();

 private:
  std::string address_;
  std::string error_;
  std::string previous_;
  std::string configFile_;
  bool hadPrevious_ = false;
  int pid_ = -1;
};

}  // namespace platform::ble::testing
