/*
 * Asks for a yes or no: OnYes runs the callback given through SetSignOutFun and closes the pop-up,
 * OnNo just closes it.
 */
#include "app/account/UI_SignOutPop.h"

#include "app/language/UI_Language.h"
#include "engine/GameObject.h"

void UI_SignOutPop::Awake() {
  if (Yes) Yes->text = UI_Language::Yes;
  if (No) No->text = UI_Language::No;
  if (SignOutMsg) SignOutMsg->text = UI_Language::SignOutMsg;
}

void UI_SignOutPop::OnYes() {
  if (IsDestroying()) return;  // a second tap in the same frame
  if (SignOutFun) SignOutFun();
  gameObject().Destroy();
}

void UI_SignOutPop::OnNo() { gameObject().Destroy(); }
