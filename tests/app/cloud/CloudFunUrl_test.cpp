#include "app/cloud/CloudFunUrl.h"

#include <gtest/gtest.h>

#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

TEST(CloudFunUrl, AddressesAreTheOriginFromSettingsAndTheFixedPath) {
  engine::Log log;
  log.Capture();
  Settings s(log);
  s.Set("cloudOrigin", "https://fn.example.com/");
  s.Set("staticOrigin", "https://static.example.com//");
  const std::pair<std::string, std::string> cases[] = {
      {CloudFunUrl::gameLogIn(&s), "https://fn.example.com/gameLogIn"},
      {CloudFunUrl::gameSignIn(&s), "https://fn.example.com/gameSignIn"},
      {CloudFunUrl::gameSignOut(&s), "https://fn.example.com/gameSignOut"},
      {CloudFunUrl::gameSendRetrievalCode(&s), "https://fn.example.com/gameSendRetrievalCode"},
      {CloudFunUrl::gameRetrievalPassward(&s), "https://fn.example.com/gameRetrievalPassward"},
      {CloudFunUrl::gameAddSportData(&s), "https://fn.example.com/gameAddSportData"},
      {CloudFunUrl::gameGetSportData(&s), "https://fn.example.com/gameGetSportData"},
      {CloudFunUrl::gameUpdate(&s), "https://static.example.com/game/Brevantix_Android.json"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  EXPECT_STREQ(CloudFunUrl::gameVersion, "2");
}

TEST(CloudFunUrl, WithoutSettingsBothEndpointsAreTheLocalBackend) {
  engine::Log log;
  log.Capture();
  Settings empty(log);
  Settings blank(log);
  blank.Set("cloudOrigin", "");
  EXPECT_EQ(CloudFunUrl::gameLogIn(nullptr), "http://127.0.0.1:8787/gameLogIn");
  EXPECT_EQ(CloudFunUrl::gameUpdate(&empty), "http://127.0.0.1:8787/game/Brevantix_Android.json");
  EXPECT_EQ(CloudFunUrl::gameAddSportData(&blank), "http://127.0.0.1:8787/gameAddSportData");
}

TEST(CloudFunUrl, SceneFormReadsTheSceneSettingsEachTime) {
  engine::Log log;
  log.Capture();
  engine::Scene scene(engine::SceneServices{&log});
  EXPECT_EQ(CloudFunUrl::gameSignOut(scene), "http://127.0.0.1:8787/gameSignOut");
  Settings s(log);
  scene.services().Set<Settings>(&s);
  s.Set("cloudOrigin", "http://127.0.0.1:9000");
  EXPECT_EQ(CloudFunUrl::gameSignOut(scene), "http://127.0.0.1:9000/gameSignOut");
  s.Set("cloudOrigin", "https://other.example");
  EXPECT_EQ(CloudFunUrl::gameSignOut(scene), "https://other.example/gameSignOut");
}

}  // namespace
