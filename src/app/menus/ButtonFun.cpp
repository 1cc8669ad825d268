#include "app/menus/ButtonFun.h"

#include "app/device/StandardSensor.h"
#include "app/protocol/DataText.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

void ButtonFun::SetName(const std::string& name, DeviceFun fun) {
  const DataItems items = DataText::Split(name);
  device->address = std::string(items[0]);
  device->name = std::string(items[1]);
  Fun = std::move(fun);
  if (engine::GameObject* t = gameObject().Find("Text"))
    if (auto* text = t->GetComponent<engine::Text>()) {
      // A standard fitness sensor carries its kind beside its name; our own devices show the name alone.
      const std::string mark = SensorMarkAt(device->address);
      text->text = mark.empty() ? device->name : device->name + " " + mark;
    }
}

void ButtonFun::OnClick() {
  if (Fun) Fun(device);
}
