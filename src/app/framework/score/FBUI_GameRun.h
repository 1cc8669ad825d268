#pragma once
// Flappy Bird's score display; it has no end control.
#include "app/framework/score/GameRunDisplay.h"

class FBUI_GameRun : public GameRunDisplay {};
