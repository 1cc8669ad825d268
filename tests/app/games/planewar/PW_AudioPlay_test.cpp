/*
 * Checks which clips the plane game's sound player uses and how it stays the only one. For each
 * sound it prefers the game's own clip, then the backend's generic one, and otherwise plays
 * nothing and logs a warning. The second test follows the player's lifetime through a duplicate,
 * the loss of its screen and its own destruction.
 */
#include "app/games/planewar/PW_AudioPlay.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

// A backend that knows only some clips and records what it was asked to play.
class PartialAudio : public engine::SilentAudioBackend {
 public:
  explicit PartialAudio(std::set<std::string> known) : known_(std::move(known)) {}
  bool HasClip(const std::string& clip) const override { return known_.count(clip) != 0; }

 private:
  std::set<std::string> known_;
};

// One backend: the clips it knows, the clips that must reach it in playing order, and whether a
// missing clip is logged.
struct Played {
  std::set<std::string> known;
  std::vector<std::string> expected;  // music, boom, bullet as played
  bool warns;
};

TEST(PW_AudioPlay, UsesTheGamesClipsOrTheBackendsGenericOnesOrStaysSilent) {
  const Played rows[] = {
      {{"pw_bgm", "pw_explosion", "pw_shoot"}, {"pw_bgm", "pw_explosion", "pw_shoot"}, false},
      {{"bgm", "explosion", "shoot"}, {"bgm", "explosion", "shoot"}, false},
      {{"bgm"}, {"bgm"}, true},
  };
  for (const auto& r : rows) {
    engine::Log log;
    log.Capture();
    // The scene receives pointers to the log and this backend. Being declared earlier, both are
    // destroyed after it.
    PartialAudio audio(r.known);
    engine::Scene scene(engine::SceneServices{&log, nullptr, &audio});
    auto& player = scene.CreateObject("Sound").AddComponent<PW_AudioPlay>();
    EXPECT_EQ(PW_AudioPlay::Instance(scene), &player);
    player.PlayBackgroundMusic();
    player.PlayBoom();
    player.PlayBullet();
    std::vector<std::string> got;
    for (auto& h : audio.History()) got.push_back(h.clip);
    EXPECT_EQ(got, r.expected);
    EXPECT_EQ(log.Contains("not available"), r.warns);
    EXPECT_FALSE(log.Contains("could not be played")) << "no warning per shot";
  }
}

TEST(PW_AudioPlay, ASecondInstanceRemovesItselfAndTheFirstOutlivesItsScreen) {
  engine::Scene scene;
  engine::GameObject& screen = scene.CreateObject("Screen");
  engine::GameObject& a = screen.AddChild("A");
  auto& first = a.AddComponent<PW_AudioPlay>();
  EXPECT_EQ(a.Parent(), nullptr);
  engine::GameObject& b = scene.CreateObject("B", &screen);
  b.AddComponent<PW_AudioPlay>();
  EXPECT_TRUE(b.IsDestroying());
  // The first player has left this screen's tree, so destroying the screen does not take it along.
  screen.Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(PW_AudioPlay::Instance(scene), &first);
  a.Destroy();
  scene.Tick(0.01);
  // Once its object is gone the lookup gives null, not a stale pointer.
  EXPECT_EQ(PW_AudioPlay::Instance(scene), nullptr);
}

}  // namespace
