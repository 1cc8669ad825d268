// The built-in hand-grip account is a setting: "vkw37" unless set, another name when set, none when emptied.
#include <gtest/gtest.h>

#include "app/account/AccountForm.h"
#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"

namespace {

// The account name is looked up on every call, so one scene can go through default, other name and
// switched off without being rebuilt.
TEST(BuiltInAccount, DefaultOtherNameAndSwitchedOff) {
  engine::Log log;
  log.Capture();
  // This scene has no Settings service at all, which must act like an unset key and not like an
  // emptied one.
  engine::Scene bare{engine::SceneServices{&log}};
  EXPECT_TRUE(account::IsBuiltInAccount(bare, "vkw37")) << "without settings the default holds";

  Settings settings{log};
  engine::Scene scene{engine::SceneServices{&log}};
  scene.services().Set<Settings>(&settings);
  EXPECT_EQ(account::BuiltInAccount(scene), "vkw37");
  EXPECT_TRUE(account::IsBuiltInAccount(scene, "vkw37"));
  EXPECT_FALSE(account::IsBuiltInAccount(scene, "VKW37")) << "exact letters";

  settings.Set("builtInAccount", "demo-grip");
  EXPECT_FALSE(account::IsBuiltInAccount(scene, "vkw37"));
  EXPECT_TRUE(account::IsBuiltInAccount(scene, "demo-grip"));

  // Emptying the key differs from leaving it unset: the default does not come back. The empty name
  // must not match the empty setting either.
  settings.Set("builtInAccount", "");
  EXPECT_FALSE(account::IsBuiltInAccount(scene, "vkw37"));
  EXPECT_FALSE(account::IsBuiltInAccount(scene, "")) << "an empty name is no account, even when none is stored";
  EXPECT_TRUE(settings.Check().empty()) << "a known key, empty allowed";
}

}  // namespace

namespace {

TEST(TemplateOrNamed, AMissingScreenKeepsItsNameSoTheSwitchCanSayWhichAndStay) {
  engine::Log log;
  log.Capture();
  engine::Scene scene{engine::SceneServices{&log}};
  // The unregistered template is returned unset but still carrying its name, which a failing
  // switch can then report.
  const engine::Template missing = account::TemplateOrNamed(scene, "UIG_ModeSlect");
  EXPECT_FALSE(missing.IsSet());
  EXPECT_EQ(missing.Name(), "UIG_ModeSlect");
  EXPECT_TRUE(log.Captured().empty()) << "asking is not an error; switching to it is";
  // Registering the same name afterwards makes the next lookup succeed, so a miss is not
  // remembered.
  scene.templates().Register("UIG_ModeSlect", [](engine::GameObject&) {});
  EXPECT_TRUE(account::TemplateOrNamed(scene, "UIG_ModeSlect").IsSet());
}

}  // namespace
