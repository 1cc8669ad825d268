/*
 * Closes the screen by destroying the object this component sits on.
 */
#include "app/records/UI_Score.h"

#include "engine/GameObject.h"

void UI_Score::OnExit() { gameObject().Destroy(); }
