/*
 * Checks the small parts a Grip Jump round is built from: the component that colours a box's six
 * faces, a block with its face children, and the one sound player of a scene. The first two tests
 * wake a lone box from a template, while the others open the real game through StartGame, which
 * supplies the jumper and its target block. Refused input is judged by the captured log as well as
 * by the faces left behind.
 */
#include <gtest/gtest.h>

#include "app/framework/GameMusic.h"
#include "app/games/gripjump/CubeTextureSetter.h"
#include "app/games/gripjump/GJ_Audio.h"
#include "app/games/gripjump/GripJumpWorld.h"
#include "engine/Audio.h"
#include "engine/Sprite.h"

namespace {

class GJ_PiecesTest : public GripJumpWorld {
 protected:
  // A box with a setter filled before it wakes, as a template fills it.
  CubeTextureSetter& MakeSetter(std::vector<GJ_Texture> textures, std::vector<engine::Color> before = {}) {
    // Both lists are captured by value, so the template holds its own copies. They are filled in
    // here because the tests read Applied() straight after Instantiate, with no Tick between.
    engine::Template t("Box", [=](engine::GameObject& root) {
      root.AddComponent<engine::MeshRenderer>().faceColors = before;
      root.AddComponent<CubeTextureSetter>().textures = textures;
    });
    return *scene->Instantiate(t)->GetComponent<CubeTextureSetter>();
  }
};

TEST_F(GJ_PiecesTest, SixPicturesGoOntoTheSixFacesInOrder) {
  std::vector<GJ_Texture> six;
  // Each picture gets its own red value, from 0 to 0.5 in steps of 0.1, so two swapped faces would
  // fail at their index.
  for (int i = 0; i < 6; ++i) six.push_back({"t" + std::to_string(i), {i / 10.f, 0.5f, 1, 1}});
  auto& setter = MakeSetter(six);
  EXPECT_TRUE(setter.Applied());
  const auto& colors = setter.gameObject().GetComponent<engine::MeshRenderer>()->faceColors;
  ASSERT_EQ(colors.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(colors[i], six[i].color) << i;
  EXPECT_TRUE(log.Captured().empty());
}

TEST_F(GJ_PiecesTest, AnyOtherCountWritesTheErrorAndLeavesTheBoxAlone) {
  for (size_t count : {0u, 5u, 7u}) {
    // Without this the second count would find two messages and the size check below would fail.
    log.ClearCaptured();
    // A list of one colour shows up a setter that merely resizes the list to six.
    const std::vector<engine::Color> before{{1, 0, 0, 1}};
    auto& setter = MakeSetter(std::vector<GJ_Texture>(count, GJ_Texture{"x", {0, 0, 0, 1}}), before);
    EXPECT_FALSE(setter.Applied()) << count;
    ASSERT_EQ(log.Captured().size(), 1u) << count;
    EXPECT_EQ(log.Captured().back().text, "请确保提供六个纹理！");
    EXPECT_EQ(log.Captured().back().level, engine::LogLevel::Error);
    EXPECT_EQ(setter.gameObject().GetComponent<engine::MeshRenderer>()->faceColors, before) << count;
  }
}

TEST_F(GJ_PiecesTest, TheJumpersBodyShowsSixFaces) {
  StartGame();
  auto* body = jumper->gameObject().Find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->GetComponent<CubeTextureSetter>()->Applied());
  EXPECT_EQ(body->GetComponent<engine::MeshRenderer>()->faceColors.size(), 6u);
  EXPECT_FALSE(log.Contains("请确保提供六个纹理"));
}

TEST_F(GJ_PiecesTest, ABlockPaintsItsFacesFromItsFaceChildren) {
  StartGame();
  GJ_Cube& cube = Target();
  for (const char* face : GJ_Cube::kFaces) EXPECT_NE(cube.gameObject().Find(face), nullptr) << face;
  const GJ_Texture up{"top", {1, 0, 0, 1}}, side{"side", {0, 0, 1, 1}};
  cube.SetTexture(up, side);
  EXPECT_EQ(*cube.FaceTexture("up"), up);
  for (const char* face : {"right", "left", "front", "back"}) EXPECT_EQ(*cube.FaceTexture(face), side) << face;
  EXPECT_EQ(cube.FaceTexture("down"), nullptr);
  ASSERT_NE(cube.Box(), nullptr);
  // Index 2 is the top and 0, 1, 4 and 5 are the sides, which leaves 3 for the bottom, the face
  // that got no picture.
  const auto& colors = cube.Box()->faceColors;
  ASSERT_EQ(colors.size(), 6u);
  EXPECT_EQ(colors[2], up.color) << "+y is the top";
  for (int i : {0, 1, 4, 5}) EXPECT_EQ(colors[i], side.color) << i;
  cube.SetPos({2, 1, 3}, 0.9f);
  EXPECT_EQ(cube.transform().localPosition, (engine::Vec3{2, 1, 3}));
  // The size is scaled by a tenth, 0.9 to 0.09, and the height below by a twentieth, 0.5 to 0.025.
  EXPECT_FLOAT_EQ(cube.transform().localScale.x, 0.09f);
  cube.SetHeight(0.5f);
  EXPECT_FLOAT_EQ(cube.transform().localScale.y, 0.025f);
}

TEST_F(GJ_PiecesTest, OneSharedSoundPlayerOnTheAppsMusic) {
  StartGame();
  GJ_Audio* shared = GJ_Audio::Instance(*scene);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->gameObject().Parent(), nullptr) << "it outlives the screen";
  engine::GameObject& second = scene->CreateObject("GJ_Audio");
  second.AddComponent<GJ_Audio>();
  // A frame passes before counting, so the duplicate player has left the scene.
  scene->Tick(0.01);
  EXPECT_EQ(Count<GJ_Audio>(), 1u);
  EXPECT_EQ(GJ_Audio::Instance(*scene), shared);
  shared->PlayLoop(shared->scale_loop);
  EXPECT_TRUE(shared->Effects()->IsPlaying());
  shared->PlayStop();
  EXPECT_FALSE(shared->Effects()->IsPlaying());
  shared->StopBackgroundMusic();
  EXPECT_EQ(GameMusic::Ensure(*scene).Playing(), "");
  shared->PlayBackgroundMusic();
  EXPECT_EQ(GameMusic::Ensure(*scene).Playing(), "backgroundMusic");
  EXPECT_EQ(Count<GameMusic>(), 1u);
}

}  // namespace
