// Vector and quaternion helpers, LookAt, tweens on the simulated clock, and Animator frames and clip copies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

struct Owner : Component {};

void ExpectVec(Vec3 got, Vec3 want, const char* what, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

}  // namespace

TEST(MathHelpers, VectorsDotCrossLengthNormaliseLerpClamp) {
  EXPECT_FLOAT_EQ(Dot(Vec3{1, 2, 3}, Vec3{4, -5, 6}), 12);
  ExpectVec(Cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), {0, 0, 1}, "x cross y");
  EXPECT_FLOAT_EQ(Cross(Vec2{1, 0}, Vec2{0, 1}), 1);
  EXPECT_FLOAT_EQ((Vec2{3, 4}).Length(), 5);
  ExpectVec(Normalize(Vec3{0, 3, 4}), {0, 0.6f, 0.8f}, "unit");
  ExpectVec(Normalize(Vec3{}), {}, "zero stays zero");
  ExpectVec(Lerp(Vec3{0, 0, 0}, Vec3{10, -10, 2}, 0.25f), {2.5f, -2.5f, 0.5f}, "quarter way");
  ExpectVec(Lerp(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 2), {10, 0, 0}, "t clamped");
  ExpectVec(LerpUnclamped(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 1.5f), {15, 0, 0}, "extrapolated");
  ExpectVec(Clamp(Vec3{-5, 0.5f, 9}, Vec3{0, 0, 0}, Vec3{1, 1, 1}), {0, 0.5f, 1}, "per axis");
  ExpectVec(ClampLength(Vec3{6, 8, 0}, 5), {3, 4, 0}, "length");
  EXPECT_NEAR(kPi, std::acos(-1.0), 1e-6);
}

TEST(MathHelpers, QuaternionsAngleAxisLookRotationSlerp) {
  const Quat q = Quat::AngleAxis(90, {0, 1, 0});
  ExpectVec(q.Rotate({0, 0, 1}), {1, 0, 0}, "90 about y turns +z to +x");
  EXPECT_NEAR(Quat::Angle(Quat{}, q), 90, 1e-3);
  EXPECT_EQ(Quat::AngleAxis(45, {}), Quat{}) << "a zero axis is no rotation";

  struct Case {
    Vec3 forward;
  } cases[] = {{{1, 0, 0}}, {{0, 0, -1}}, {{1, 1, 1}}, {{0, 1, 0}}, {{0, -1, 0.001f}}};
  for (const Case& c : cases) {
    const Quat look = Quat::LookRotation(c.forward);
    ExpectVec(look.Rotate({0, 0, 1}), Normalize(c.forward), "forward lands on the target direction", 1e-3f);
    if (std::fabs(Normalize(c.forward).y) < 0.99f) {
      EXPECT_GT(look.Rotate({0, 1, 0}).y, 0) << "up stays on the upper side";
    }
  }

  const Quat a{}, b = Quat::AngleAxis(90, {0, 0, 1});
  EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 0.5f), a), 45, 1e-3);
  EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 1), b), 0, 1e-2);
  const Quat negB{-b.w, -b.x, -b.y, -b.z};  // the same rotation the long way round
  EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, negB, 0.5f), a), 45, 1e-3) << "takes the short arc";
}

TEST(MathHelpers, LookAtPointsForwardAtTheTarget) {
  Scene scene;
  GameObject& parent = scene.CreateObject("parent");
  parent.transform().localRotation = Quat::AngleAxis(30, {0, 1, 0});
  parent.transform().localPosition = {1, 0, 0};
  GameObject& cam = parent.AddChild("cam");
  cam.transform().localPosition = {0, 2, 0};
  cam.transform().LookAt({5, 2, 4});
  const Vec3 want = Normalize(Vec3{5, 2, 4} - cam.transform().Position());
  ExpectVec(cam.transform().Forward(), want, "in world space, under a rotated parent", 1e-3f);
  const Quat before = cam.transform().Rotation();
  cam.transform().LookAt(cam.transform().Position());
  EXPECT_NEAR(Quat::Angle(before, cam.transform().Rotation()), 0, 1e-3) << "own position: unchanged";
}

TEST(Tweens, EasingCurvesStartAtZeroAndEndAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InOutSine, Ease::OutBack, Ease::OutBounce}) {
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5) << static_cast<int>(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5) << static_cast<int>(e);
  }
  EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1) << "overshoots";
}

TEST(Tweens, MoveScaleRotateFadeAndColourFollowTheClock) {
  Scene scene;
  auto& owner = scene.CreateObject("owner").AddComponent<Owner>();
  GameObject& box = scene.CreateObject("box");
  auto& sprite = box.AddComponent<SpriteRenderer>();
  sprite.color = {1, 1, 1, 1};
  owner.StartRoutine(MoveTo(box, {4, 0, 0}, 1));
  owner.StartRoutine(ScaleTo(box, {3, 3, 1}, 1, Ease::InQuad));
  owner.StartRoutine(RotateTo(box, Quat::AngleAxis(90, {0, 0, 1}), 1));
  owner.StartRoutine(FadeTo(box, 0, 0.5f));
  owner.StartRoutine(ColorTo(box, Color{0, 0, 1, 0}, 2));
  scene.Tick(0.25);
  ExpectVec(box.transform().localPosition, {1, 0, 0}, "a quarter of the way");
  ExpectVec(box.transform().localScale, {1.125f, 1.125f, 1}, "eased in: 1/16 of the way");
  EXPECT_NEAR(Quat::Angle(Quat{}, box.transform().localRotation), 22.5f, 1e-2);
  scene.Tick(0.25);
  scene.Tick(0.25);
  scene.Tick(0.3);  // past the end
  ExpectVec(box.transform().localPosition, {4, 0, 0}, "arrived exactly");
  ExpectVec(box.transform().localScale, {3, 3, 1}, "arrived exactly");
  EXPECT_NEAR(Quat::Angle(Quat::AngleAxis(90, {0, 0, 1}), box.transform().localRotation), 0, 1e-2);
  scene.Tick(1.0);
  EXPECT_NEAR(sprite.color.b, 1, 1e-6);
  EXPECT_NEAR(sprite.color.r, 0, 1e-6);
  EXPECT_NEAR(sprite.color.a, 0, 1e-6) << "the colour tween ends on its own alpha";
  box.transform().localPosition = {9, 9, 9};
  scene.Tick(0.25);
  ExpectVec(box.transform().localPosition, {9, 9, 9}, "a finished tween lets go");
}

TEST(Tweens, ATweenEndsWithItsOwnerOrItsTarget) {
  Scene scene;
  GameObject& ownerObject = scene.CreateObject("owner");
  auto& owner = ownerObject.AddComponent<Owner>();
  GameObject& a = scene.CreateObject("a");
  GameObject& b = scene.CreateObject("b");
  owner.StartRoutine(MoveTo(a, {10, 0, 0}, 1));
  auto& other = scene.CreateObject("other").AddComponent<Owner>();
  other.StartRoutine(MoveTo(b, {10, 0, 0}, 1));
  scene.Tick(0.1);
  ownerObject.Destroy();
  b.Destroy();
  scene.Tick(0.1);  // this frame's routine phase still runs the owner's tween: it is destroyed at the frame end
  const float stoppedAt = a.transform().localPosition.x;
  scene.Tick(0.1);
  scene.Tick(0.1);
  EXPECT_FLOAT_EQ(a.transform().localPosition.x, stoppedAt);
  EXPECT_LT(stoppedAt, 10);
  EXPECT_EQ(scene.ObjectCount(), 2u);
}

TEST(Tweens, ZeroDurationSetsTheTargetAtOnce) {
  Scene scene;
  auto& owner = scene.CreateObject("owner").AddComponent<Owner>();
  GameObject& a = scene.CreateObject("a");
  owner.StartRoutine(MoveTo(a, {1, 2, 3}, 0));
  ExpectVec(a.transform().localPosition, {1, 2, 3}, "no frame needed");
}

TEST(AnimatorFrames, TheClipsFrameArtIsShownOnTheSprite) {
  Scene scene;
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 1;
  clip->frames = 4;
  clip->framePictures = {"f0.png", "f1.png", "f2.png", "f3.png"};
  GameObject& o = scene.CreateObject("o");
  auto& sprite = o.AddComponent<SpriteRenderer>();
  o.AddComponent<Animator>().clips.push_back(clip);
  scene.Tick(0);
  EXPECT_EQ(sprite.picture, "f0.png");
  scene.Tick(0.3);
  EXPECT_EQ(sprite.picture, "f1.png");
  scene.Tick(0.3);
  EXPECT_EQ(sprite.picture, "f2.png");
  scene.Tick(0.5);
  EXPECT_EQ(sprite.picture, "f3.png") << "a finished clip holds its last frame";
}

TEST(AnimatorFrames, AddingAnEventChangesOnlyThisAnimatorsClip) {
  Scene scene;
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 0.5f;
  std::vector<Animator*> animators;
  for (int i = 0; i < 3; ++i) {
    auto& a = scene.CreateObject("o").AddComponent<Animator>();
    a.clips.push_back(clip);
    animators.push_back(&a);
  }
  animators[1]->AddEvent(0, {0.5f, "Done"});
  EXPECT_TRUE(clip->events.empty()) << "the template's clip is untouched";
  EXPECT_TRUE(animators[0]->clips[0]->events.empty());
  ASSERT_EQ(animators[1]->clips[0]->events.size(), 1u);
  EXPECT_EQ(animators[0]->clips[0], animators[2]->clips[0]) << "the others still share";
}
