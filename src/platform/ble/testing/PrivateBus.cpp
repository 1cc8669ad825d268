/*
 * Starts a dbus-daemon through the shell, reads its address and process id from its output, and
 * points DBUS_SYSTEM_BUS_ADDRESS at it. Create it before the code under test opens the system bus.
 * A failed start leaves the variable alone and gives a reason in Error(). The destructor ends the
 * daemon, removes the configuration file and restores the variable.
 */
#include "platform/ble/testing/PrivateBus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::ble::testing {

PrivateBus::PrivateBus(const std::string& denyDestination) {
  if (const char* prev = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
    previous_ = prev;
    hadPrevious_ = true;
  }
  // --fork returns once the daemon listens, so the address printed is ready to use.
  std::string command = "dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1";
  if (!denyDestination.empty()) {
    char path[] = "/tmp/bx-bus-XXXXXX.conf";
    // The 5 is the length of ".conf", which mkstemps keeps while it replaces the XXXXXX before it.
    const int fd = mkstemps(path, 5);
    if (fd < 0) {
      error_ = "cannot write a bus configuration";
      return;
    }
    configFile_ = path;
    const std::string config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy>"
        "<policy context=\"mandatory\"><deny send_destination=\"" + denyDestination + "\"/></policy></busconfig>\n";
    const bool written = write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
    close(fd);
    if (!written) {
      error_ = "cannot write a bus configuration";
      return;
    }
    command = "dbus-daemon --config-file=" + configFile_ + " --fork --nopidfile --print-address=1 --print-pid=1";
  }
  FILE* out = popen(command.c_str(), "r");
  if (!out) {
    error_ = "cannot run dbus-daemon";
    return;
  }
  char line[1024];
  // Both values are printed to descriptor 1: the address is read as the first line, the process id
  // as the second.
  if (std::fgets(line, sizeof line, out)) address_ = line;
  if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
  pclose(out);
  while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  if (address_.empty() || pid_ <= 0) {
    error_ = "dbus-daemon did not start";
    // Makes Running() false and leaves Stop() nothing to signal.
    pid_ = -1;
    return;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
}

// A second call does nothing, so the destructor can follow an explicit Stop().
void PrivateBus::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // The daemon forked away from us, so it is not our child to wait for; its socket closes as it exits.
  pid_ = -1;
}

PrivateBus::~PrivateBus() {
  Stop();
  if (!configFile_.empty()) unlink(configFile_.c_str());
  if (hadPrevious_)
    setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_.c_str(), 1);
  else
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace platform::ble::testing
