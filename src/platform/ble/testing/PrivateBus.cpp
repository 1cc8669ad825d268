#include "platform/ble/testing/PrivateBus.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::ble::testing {

PrivateBus::PrivateBus() {
  if (const char* prev = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
    previous_ = prev;
    hadPrevious_ = true;
  }
  // --fork returns once the daemon listens, so the address printed is ready to use.
  FILE* out = popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1", "r");
  if (!out) {
    error_ = "cannot run dbus-daemon";
    return;
  }
  char line[1024];
  if (std::fgets(line, sizeof line, out)) address_ = line;
  if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
  pclose(out);
  while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  if (address_.empty() || pid_ <= 0) {
    error_ = "dbus-daemon did not start";
    pid_ = -1;
    return;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
}

void PrivateBus::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // The daemon forked away from us, so it is not our child to wait for; its socket closes as it exits.
  pid_ = -1;
}

PrivateBus::~PrivateBus() {
  Stop();
  if (hadPrevious_)
    setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_.c_str(), 1);
  else
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace platform::ble::testing
