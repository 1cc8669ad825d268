#include "GuiSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace guitest {
namespace {
bool OnPath(const std::string& program) { return RunCommand("command -v " + program + " >/dev/null 2>&1") == 0; }
}  // namespace

bool ReadScreenPixel(int x, int y, int& r, int& g, int& b) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  bool ok = false;
  if (img) {
    const unsigned long p = XGetPixel(img, 0, 0);
    r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    ok = true;
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return ok;
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
    if (output) output->append(buf.data(), n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path BrevantixProgram() {
  if (const char* bin = std::getenv("BX_BINARY_DIR"); bin && *bin)
    return std::filesystem::path(bin) / "apps" / "brevantix" / "brevantix";
  // Run by hand: this test lives at <build>/tests/platform/desktop/.
  return std::filesystem::canonical("/proc/self/exe").parent_path() / "../../../apps/brevantix/brevantix";
}

GuiSession::GuiSession() {
  char dir[] = "/tmp/bx_gui_XXXXXX";
  if (!mkdtemp(dir)) {
    why_ = "could not make a temporary home";
    return;
  }
  home_ = dir;
  for (const char* sub : {"data", "config", "cache", "state", "runtime"}) std::filesystem::create_directories(home_ / sub);
  std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", home_.c_str(), 1);
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
  setenv("GSK_RENDERER", "cairo", 1);
  setenv("GDK_BACKEND", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to start for a test window
  setenv("GTK_A11Y", "none", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("GTK_IM_MODULE");  // the toolkit's own input method, whatever the desktop running the tests uses
  if (!OnPath("Xvfb")) {
    why_ = "Xvfb is not installed (apt-get install xvfb); window tests skipped";
    return;
  }
  if (!StartXvfb()) return;
  StartDbus();
  ready_ = true;
}

namespace {
// Starts a server that reports how to reach it on a pipe (its first line); the server ends with this process,
// even when a test crashes. {fd} in the arguments is replaced by the pipe's number.
pid_t SpawnServer(std::vector<std::string> args, std::string& firstLine) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    // Not the test's output: a reader of that pipe would wait for the server to exit too.
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (auto& a : args) {
      if (auto at = a.find("{fd}"); at != std::string::npos) a.replace(at, 4, std::to_string(fds[1]));
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  pollfd p{fds[0], POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && firstLine.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c[256];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    firstLine.append(c, n);
  }
  close(fds[0]);
  firstLine = firstLine.substr(0, firstLine.find('\n'));
  return pid;
}
}  // namespace

bool GuiSession::StartXvfb() {
  std::string number;
  xvfb_ = SpawnServer({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-ac",
                       "-noreset"},
                      number);
  if (number.empty()) {
    why_ = "Xvfb could not start (no display number within 20 s); window tests skipped";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void GuiSession::StartDbus() {
  // Without a session bus of its own the toolkit would try to launch one through X11 and leave it behind.
  std::string address;
  dbus_ = SpawnServer({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"}, address);
  if (address.rfind("unix:", 0) == 0) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

GuiSession::~GuiSession() {
  if (dbus_ > 0) {
    kill(dbus_, SIGTERM);
    waitpid(dbus_, nullptr, 0);
  }
  if (xvfb_ > 0) {
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
  }
  std::error_code ec;
  if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

}  // namespace guitest
