#include <gtest/gtest.h>

#include "app/games/gripjump/GJ_Art.h"
#include "app/games/gripjump/GripJumpWorld.h"
#include "engine/Camera.h"
#include "render/PixelProbe.h"
#include "render/SceneRenderer.h"

namespace {

class GripJumpPicture : public GripJumpWorld {
 protected:
  probe::Frame Render() { return probe::Frame(renderer.RenderImage(*scene)); }
  // The pixel a world point is drawn at.
  probe::Rgb At(const probe::Frame& f, engine::Vec3 world) {
    // x and y come back in pixels, with y growing downwards, and z is the depth, which must be
    // positive for the point to be in view.
    const engine::Vec3 s = main->cam->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0) << "in front of the camera";
    EXPECT_GE(s.x, 0);
    EXPECT_LT(s.x, f.Width());
    EXPECT_GE(s.y, 0);
    EXPECT_LT(s.y, f.Height());
    return f.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // The channels are summed, not averaged, so limits are written as 3 * n: 3 * 190 = 570 asks for
  // an average channel above 190.
  static int Brightness(probe::Rgb c) { return c.r + c.g + c.b; }
  render::SceneRenderer renderer;
};

TEST_F(GripJumpPicture, ThePerspectiveViewShowsTheBlocksTheJumperAndTheGround) {
  scene->SetScreenSize(1280, 720);
  StartAndLand();
  Run(1.5);  // the camera settles over the two blocks
  const probe::Frame f = Render();
  GJ_Cube& first = *jumper->last_cube.Get();
  const engine::Vec3 firstTop = first.transform().Position() + engine::Vec3{0.3f, 0.5f, -0.3f};
  const engine::Vec3 targetTop = Target().transform().Position() + engine::Vec3{0, 0.5f, 0};
  const probe::Rgb ground = At(f, targetTop + engine::Vec3{4, -0.5f, -4});
  EXPECT_GT(ground.DistanceTo(probe::ToRgb(gripjump::Sky())), 30) << "the ground is drawn, not the camera's sky";
  const probe::Rgb firstColour = At(f, firstTop);
  EXPECT_GT(Brightness(firstColour), 3 * 190) << "the first block's white top";
  EXPECT_GT(firstColour.DistanceTo(ground), 60);
  const probe::Rgb targetColour = At(f, targetTop);
  EXPECT_GT(targetColour.DistanceTo(ground), 40) << "the next block's picture";
  const probe::Rgb body = At(f, jumper->transform().Position() + engine::Vec3{0, 0.15f, 0});
  EXPECT_LT(Brightness(body), 3 * 110) << "the dark jumper standing on its block";
  EXPECT_GE(renderer.LastFrame().world.faces, 3 * 3) << "three faces of each block and of the jumper";
  EXPECT_EQ(renderer.LastFrame().world.spheres, 1);
}

TEST_F(GripJumpPicture, ASquashedJumperIsDrawnLower) {
  scene->SetScreenSize(1280, 720);
  StartAndLand();
  Run(1.5);
  // The projection reads the live transforms, so the head can be measured before and after
  // SetHeight without drawing. The one render below then confirms that dark pixels are at the new
  // place.
  const engine::Vec3 head = jumper->gameObject().Find("Head")->transform().Position();
  const float upright = main->cam->WorldToScreenPoint(head).y;
  jumper->SetHeight(2);
  const float squashed = main->cam->WorldToScreenPoint(jumper->gameObject().Find("Head")->transform().Position()).y;
  EXPECT_GT(squashed - upright, 20) << "pixels lower on the screen";
  const probe::Frame f = Render();
  EXPECT_LT(Brightness(At(f, jumper->gameObject().Find("Head")->transform().Position())), 3 * 120);
}

}  // namespace
