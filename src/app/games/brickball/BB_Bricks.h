#pragma once
// The brick field: an 11 x 11 grid of bricks picked at random from its templates, centred a little above the
// middle of the screen, its rows pressed together on wide screens so the grid keeps clear of the paddle.
#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/Template.h"

class BB_Bricks : public engine::Component {
 public:
  static constexpr int kColumnFirst = -5, kColumnLast = 5;
  static constexpr int kRowFirst = -3, kRowLast = 7;
  static constexpr float kPitch = 0.09f;   // of the full width
  static constexpr float kFill = 0.8f;     // brick size of the pitch
  static constexpr float kMargin = 2;      // world units kept clear above and below the grid's band
  static constexpr float kMarginShare = 0.4f;  // of the half height, on screens too short for kMargin

  std::vector<engine::Template> p_Brick_s;
  float screenWidth = 1;
  float scare_x = 1;
  float scare_y = 1;

  void Awake() override;

  // The vertical squeeze for a screen of full width w and half height h: 1 unless the grid would be taller
  // than the band left between the margins, and always above 0, so short screens keep the grid's order.
  static float RowSqueeze(float w, float halfHeight);

 private:
  std::mt19937 rng_{std::random_device{}()};
};
