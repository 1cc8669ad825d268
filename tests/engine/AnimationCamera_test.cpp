#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {
struct Listener : Component {
  std::vector<std::pair<std::string, double>> got;
  void OnMessage(const std::string& m) override { got.push_back({m, time().time}); }
};
}  // namespace

TEST(Animation, EventsFireOnceWhenTheClipPassesThem) {
  Scene scene;
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 0.5f;
  clip->AddEvent({0.25f, "Half"});
  clip->AddEvent({0.5f, "OnAnimationEnd"});
  GameObject& o = scene.CreateObject("boom");
  auto& anim = o.AddComponent<Animator>();
  anim.clips.push_back(clip);
  auto& l = o.AddComponent<Listener>();
  for (int i = 0; i < 100; ++i) scene.Tick(0.01);
  ASSERT_EQ(l.got.size(), 2u);
  EXPECT_EQ(l.got[0].first, "Half");
  EXPECT_NEAR(l.got[0].second, 0.26, 0.011);  // first frame after 0.25 s of clip time
  EXPECT_EQ(l.got[1].first, "OnAnimationEnd");
  EXPECT_TRUE(anim.Finished());
}

TEST(Animation, LoopingClipFiresEveryCycle) {
  Scene scene;
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 0.1f;
  clip->loop = true;
  clip->AddEvent({0.05f, "Tick"});
  GameObject& o = scene.CreateObject("loop");
  o.AddComponent<Animator>().clips.push_back(clip);
  auto& l = o.AddComponent<Listener>();
  for (int i = 0; i < 100; ++i) scene.Tick(0.01);
  EXPECT_NEAR(static_cast<int>(l.got.size()), 10, 1);
}

TEST(Camera, OrthographicHalfSizesFollowTheScreenAspect) {
  Scene scene;
  scene.SetScreenSize(1600, 800);
  auto& cam = scene.CreateObject("cam").AddComponent<Camera>();
  cam.orthographicSize = 5;
  EXPECT_FLOAT_EQ(cam.HalfHeight(), 5);
  EXPECT_FLOAT_EQ(cam.HalfWidth(), 10);
  scene.SetScreenSize(800, 800);
  EXPECT_FLOAT_EQ(cam.HalfWidth(), 5);
  EXPECT_EQ(scene.MainCamera(), &cam);
}

TEST(Camera, PerspectiveProjectsAheadAndFlagsBehind) {
  Scene scene;
  scene.SetScreenSize(1000, 1000);
  auto& cam = scene.CreateObject("cam").AddComponent<Camera>();
  cam.orthographic = false;
  cam.fieldOfView = 90;
  // 45 degrees right and up: halfway from the centre to the right and top edges.
  const Vec3 v = cam.WorldToScreenPoint({1, 1, 2});
  EXPECT_NEAR(v.x, 750, 1e-2);
  EXPECT_NEAR(v.y, 250, 1e-2);
  EXPECT_NEAR(v.z, 2, 1e-5);
  EXPECT_LE(cam.WorldToScreenPoint({0, 0, -1}).z, 0);
}

TEST(Audio, SourcePlaysLoopsAndStopsOverTheBackend) {
  SilentAudioBackend audio;
  Scene scene{SceneServices{nullptr, nullptr, &audio}};
  auto& src = scene.CreateObject("music").AddComponent<AudioSource>();
  src.clip = "pw_bgm";
  src.loop = true;
  src.Play();
  EXPECT_TRUE(src.IsPlaying());
  src.Pause();
  EXPECT_FALSE(src.IsPlaying());
  src.UnPause();
  EXPECT_TRUE(src.IsPlaying());
  src.PlayOneShot("pw_shoot");
  src.gameObject().Destroy();
  scene.Tick(0.01);
  ASSERT_EQ(audio.History().size(), 2u);
  EXPECT_EQ(audio.History()[1].clip, "pw_shoot");
}
