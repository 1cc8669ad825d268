#include "app/menus/ButtonFun.h"

#include "app/protocol/DataText.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

void ButtonFun::SetName(const std::string& name, DeviceFun fun) {
  const DataItems items = DataText::Split(name);
  device->address = std::string(items[0]);
  device->name = std::string(items[1]);
  Fun = std::move(fun);
  if (engine::GameObject* t = gameObject().Find("Text"))
    if (auto* text = t->GetComponent<engine::Text>()) text->text = device->name;
}

void ButtonFun::OnClick() {
  if (Fun) Fun(device);
}
