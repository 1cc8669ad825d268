#include <gtest/gtest.h>

#include <map>

#include "app/framework/GameEndOnce.h"
#include "app/framework/GameMusic.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace {

class EndPanelStandIn : public engine::Component {};
class GameStandIn : public engine::Component {
 public:
  GameEndOnce end;
  engine::Template p_GameEnd;
};

class Worlds : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, &audio, nullptr});
    scene->templates().Register("End", [](engine::GameObject& r) { r.AddComponent<EndPanelStandIn>(); });
  }
  GameStandIn& Game() {
    auto& g = scene->CreateObject("Game", &scene->CreateObject("Screens")).AddComponent<GameStandIn>();
    g.p_GameEnd = scene->templates().Get("End");
    return g;
  }
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / 0.01 + 0.5); i < n; ++i) scene->Tick(0.01);
  }
  size_t Panels() { return scene->FindObjectsOfType<EndPanelStandIn>().size(); }

  engine::Log log;
  engine::Prefs prefs{log};
  engine::SilentAudioBackend audio;
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(Worlds, AGameEndsOnceWhenItsEndIsAskedForTwiceInOneFrame) {
  GameStandIn& g = Game();
  EXPECT_TRUE(g.end.EndNow(g, g.p_GameEnd));
  EXPECT_FALSE(g.end.EndNow(g, g.p_GameEnd));
  EXPECT_FALSE(g.end.EndAfter(g, g.p_GameEnd, 0.5));
  Run(1);
  EXPECT_EQ(Panels(), 1u);
}

TEST_F(Worlds, ADelayedEndIsTheOnlyEndEvenWhenAskedAgainWhilePending) {
  GameStandIn& g = Game();
  engine::WeakRef<GameStandIn> game(&g);
  EXPECT_TRUE(g.end.EndAfter(g, g.p_GameEnd, 0.5));
  Run(0.2);
  EXPECT_EQ(Panels(), 0u) << "still pending";
  EXPECT_FALSE(g.end.EndNow(g, g.p_GameEnd)) << "a second crash during the delay";
  EXPECT_FALSE(g.end.EndAfter(g, g.p_GameEnd, 0.1));
  EXPECT_EQ(Panels(), 0u);
  Run(0.4);
  EXPECT_EQ(Panels(), 1u);
  EXPECT_EQ(game.Get(), nullptr) << "the game was replaced by its panel";
  Run(1);
  EXPECT_EQ(Panels(), 1u);
}

TEST_F(Worlds, AGameWithoutAnEndTemplateStopsAndSaysSo) {
  GameStandIn& g = Game();
  EXPECT_TRUE(g.end.EndNow(g, engine::Template{}));
  EXPECT_TRUE(g.end.Ended());
  EXPECT_TRUE(log.Contains("no end-of-game template"));
}

// Counts the loops that play at once.
class LoopCounter : public engine::AudioBackend {
 public:
  int Play(const std::string& clip, bool loop, float) override {
    channels_[++next_] = {clip, loop, false};
    return next_;
  }
  void Stop(int c) override { channels_.erase(c); }
  void Pause(int c) override {
    if (channels_.count(c)) channels_[c].paused = true;
  }
  void Resume(int c) override {
    if (channels_.count(c)) channels_[c].paused = false;
  }
  bool IsPlaying(int c) const override { return channels_.count(c) && !channels_.at(c).paused; }
  bool HasClip(const std::string&) const override { return true; }
  std::vector<std::string> Loops() const {
    std::vector<std::string> out;
    for (auto& [id, ch] : channels_)
      if (ch.loop && !ch.paused) out.push_back(ch.clip);
    return out;
  }

 private:
  struct Channel {
    std::string clip;
    bool loop, paused;
  };
  std::map<int, Channel> channels_;
  int next_ = 0;
};

TEST(GameMusicTest, EnteringASecondGameStopsTheFirstGamesLoop) {
  engine::Log log;
  engine::Prefs prefs(log);
  LoopCounter audio;
  engine::Scene scene(engine::SceneServices{&log, &prefs, &audio, nullptr});
  GameMusic::Ensure(scene).PlayLoop("pw_bgm");
  scene.Tick(0.01);
  EXPECT_EQ(audio.Loops(), (std::vector<std::string>{"pw_bgm"}));
  GameMusic::Ensure(scene).PlayLoop("pw_bgm");
  EXPECT_EQ(audio.Loops(), (std::vector<std::string>{"pw_bgm"})) << "the same game again: the loop goes on";
  GameMusic::Ensure(scene).PlayLoop("fb_bgm");
  EXPECT_EQ(audio.Loops(), (std::vector<std::string>{"fb_bgm"})) << "never two loops at once";
  EXPECT_EQ(GameMusic::Ensure(scene).Playing(), "fb_bgm");
  GameMusic::Ensure(scene).Stop();
  EXPECT_TRUE(audio.Loops().empty());
  EXPECT_EQ(scene.FindObjectsOfType<GameMusic>().size(), 1u);
}

}  // namespace
