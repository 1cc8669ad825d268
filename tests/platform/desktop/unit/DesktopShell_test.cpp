#include "platform/desktop/DesktopShell.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

// What the shell does without a window: the address policy and the screen-awake request.
class ShellWithoutWindow : public ::testing::Test {
 protected:
  ShellWithoutWindow() {
    log.Capture();
    shell.SetLog(log);
    shell.SetUrlLauncher([this](const std::string& url, std::string& error) {
      launched.push_back(url);
      // The error text is set even when the launcher succeeds; the failure test flips
      // launcherWorks and expects this text in the log.
      error = "no handler here";
      return launcherWorks;
    });
  }
  engine::Log log;
  platform::DesktopShell shell;
  std::vector<std::string> launched;
  bool launcherWorks = true;
};

TEST_F(ShellWithoutWindow, WebAndMailAddressesAreHandedToTheDesktop) {
  shell.OpenUrl("https://example.org/app.apk");
  // An upper-case scheme is accepted too, and the address must arrive with its spelling unchanged.
  shell.OpenUrl("HTTP://example.org/");
  shell.OpenUrl("mailto:support@example.org");
  EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/app.apk", "HTTP://example.org/",
                                                "mailto:support@example.org"}));
}

TEST_F(ShellWithoutWindow, OtherAddressesAreRefusedAndLogged) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "", "ftp://x/y",
                          "smb://host/share"}) {
    // Without clearing, the "refused" logged for the previous address would satisfy the check for
    // this one.
    log.ClearCaptured();
    shell.OpenUrl(url);
    EXPECT_TRUE(log.Contains("refused")) << url;
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(ShellWithoutWindow, ALauncherFailureIsLoggedAndAnswered) {
  launcherWorks = false;
  std::vector<std::string> answers;
  shell.OpenUrl("https://example.org/", [&](const std::string& error) { answers.push_back(error); });
  shell.OpenUrl("file:///etc/passwd", [&](const std::string& error) { answers.push_back(error); });
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], "no handler here");
  EXPECT_NE(answers[1].find("only http, https and mailto"), std::string::npos);
  launcherWorks = true;
  shell.OpenUrl("https://example.org/", [&](const std::string& error) { answers.push_back(error); });
  EXPECT_EQ(answers.back(), "");
  EXPECT_EQ(launched.size(), 2u);
  EXPECT_TRUE(log.Contains("could not open https://example.org/"));
  EXPECT_TRUE(log.Contains("no handler here"));
}

TEST_F(ShellWithoutWindow, KeepScreenOnIsRememberedUntilAWindowExists) {
  shell.SetKeepScreenOn(true);
  EXPECT_TRUE(shell.KeepScreenOn());
  EXPECT_FALSE(shell.ScreenSleepInhibited()) << "nothing to inhibit without a window";
  shell.SetKeepScreenOn(false);
  EXPECT_FALSE(shell.KeepScreenOn());
}

TEST_F(ShellWithoutWindow, CaptureWithoutARunningSceneFails) {
  EXPECT_FALSE(shell.CaptureScreen("/tmp/never-written.png"));
}

}  // namespace
