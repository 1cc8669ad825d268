#pragma once
// A brick of the field: the ball recognises it by the word "Brick" in its name and breaks it on contact.
#include "engine/Component.h"

class BB_Brick : public engine::Component {};
