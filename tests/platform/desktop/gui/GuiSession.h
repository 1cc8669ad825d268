#pragma once
// A private X server (Xvfb, 1280x800x24) and D-Bus session for window tests, with HOME and the XDG folders in
// a temporary directory so toolkit caches never land in the user's home. GSK_RENDERER=cairo keeps window
// output repeatable. When Xvfb cannot start, Ready() is false and Why() says why, for the test to skip.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace guitest {

class GuiSession {
 public:
  GuiSession();
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& Home() const { return home_; }

 private:
  bool StartXvfb();
  void StartDbus();
  bool ready_ = false;
  std::string why_;
  std::filesystem::path home_;
  pid_t xvfb_ = -1;
  pid_t dbus_ = -1;
};

// The colour of a pixel on the X screen as the server holds it (what a user sees), or false if it cannot be read.
bool ReadScreenPixel(int x, int y, int& r, int& g, int& b);

// Runs a shell command; returns its exit status and, if asked, what it printed (stdout and stderr).
int RunCommand(const std::string& command, std::string* output = nullptr);
// Where the brevantix program of this build is.
std::filesystem::path BrevantixProgram();

}  // namespace guitest
