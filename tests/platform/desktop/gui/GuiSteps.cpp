#include "GuiSteps.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <memory>

#include "GuiSession.h"
#include "engine/Scene.h"
#include "platform/desktop/DesktopShell.h"

namespace guitest {

int RunSteps(platform::DesktopShell& shell, engine::Scene& scene, std::vector<Step> steps) {
  size_t current = 0;
  bool begun = false;
  sigc::connection guard;
  auto arm = [&] {
    guard.disconnect();
    guard = Glib::signal_timeout().connect_seconds(
        [&] {
          ADD_FAILURE() << "step '" << (current < steps.size() ? steps[current].what : "end") << "' did not finish";
          shell.Quit();
          return false;
        },
        20);
  };
  shell.OnFrame([&](int64_t) {
    while (current < steps.size()) {
      Step& s = steps[current];
      if (!begun) {
        begun = true;
        arm();
        if (s.act) s.act();
      }
      if (s.done && !s.done()) return;
      ++current;
      begun = false;
    }
    guard.disconnect();
    shell.Quit();
  });
  arm();
  const int status = shell.Run(scene);
  guard.disconnect();
  return status;
}

AsyncCommand::AsyncCommand(std::string command)
    : thread_([this, command] {
        status_ = RunCommand(command, &output_);
        // Set last, so a reader that sees true also finds the final status and output.
        finished_ = true;
      }) {}

AsyncCommand::~AsyncCommand() {
  if (thread_.joinable()) thread_.join();
}

std::string OnWindow(const std::string& title, const std::string& actions) {
  return "xdotool search --sync --onlyvisible --name '^" + title + "$' " + actions;
}

}  // namespace guitest
