#pragma once
// The jumping device's menu: no games of its own yet, only the shared records, Bluetooth, settings and exit.
#include "app/menus/UIG_GameMenu.h"

class UIG_JumpJump : public UIG_GameMenu {};
