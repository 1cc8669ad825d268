/*
 * Gives the menus fixed words for the games, grouped by kind of device. Being constants, they stay
 * the same whatever language the captions use.
 */
#pragma once
// The game words the menu buttons pass to the menus' choice handler, each equal to its name.
#include <string>

// PlaneWar, FlappyBird and Mathc3Game have equal text in E_StepperGame, so the word alone does not
// tell which menu it came from.
struct E_HandGripGame {
  static inline const std::string PlaneWar{"PlaneWar"};
  static inline const std::string GripJump{"GripJump"};
  static inline const std::string FlappyBird{"FlappyBird"};
  static inline const std::string DouYin{"DouYin"};
  static inline const std::string TikTok{"TikTok"};
  static inline const std::string Mathc3Game{"Mathc3Game"};
};

struct E_StepperGame {
  static inline const std::string PlaneWar{"PlaneWar"};
  static inline const std::string DropStar{"DropStar"};
  static inline const std::string FlappyBird{"FlappyBird"};
  static inline const std::string BrickBall{"BrickBall"};
  static inline const std::string JumpBall{"JumpBall"};
  static inline const std::string Mathc3Game{"Mathc3Game"};
};

struct E_CadenceGame {
  static inline const std::string Run{"Run"};
  static inline const std::string Rider{"Rider"};
  static inline const std::string Jump{"Jump"};
};
