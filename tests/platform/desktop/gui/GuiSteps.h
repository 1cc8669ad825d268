#pragma once
// Drives a running window test: steps that act once and then wait, tick by tick, for what they caused;
// and commands (xdotool) run beside the main loop so the toolkit keeps processing their events.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class Scene;
}
namespace platform {
class DesktopShell;
}

namespace guitest {

struct Step {
  std::string what;
  std::function<void()> act;   // once, when the step begins
  std::function<bool()> done;  // polled after every tick
};

// Runs the steps one after another, then quits the shell; returns Run's status. A step that has not finished
// within 20 s fails the test and ends the run, so a lost event cannot hang the suite. Once per shell.
int RunSteps(platform::DesktopShell& shell, engine::Scene& scene, std::vector<Step> steps);

class AsyncCommand {
 public:
  explicit AsyncCommand(std::string command);
  ~AsyncCommand();
  bool Finished() const { return finished_; }
  int Status() const { return status_; }
  const std::string& Output() const { return output_; }

 private:
  std::string output_;
  std::atomic<int> status_{-1};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// xdotool commands addressed to the test window by its title.
std::string OnWindow(const std::string& title, const std::string& actions);

}  // namespace guitest
