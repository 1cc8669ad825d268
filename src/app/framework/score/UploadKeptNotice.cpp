#include "app/framework/score/UploadKeptNotice.h"

#include "app/framework/UiBuild.h"
#include "engine/Scene.h"

namespace {
class SelfRemover : public engine::Component {
 public:
  void Start() override {
    engine::WeakRef<engine::GameObject> self(&gameObject());
    Invoke([self] { if (auto* o = self.Get()) o->Destroy(); }, UploadKeptNotice::kSeconds);
  }
};
}  // namespace

engine::GameObject& UploadKeptNotice::Show(engine::GameObject* parent, engine::GameObject& anyObjectInScene,
                                           const std::string& text) {
  engine::Scene& scene = anyObjectInScene.scene();
  engine::GameObject& root = scene.CreateObject(kObjectName, parent);
  auto& canvas = uib::Canvas(root);
  canvas.sortingOrder = 100;
  engine::GameObject& box = uib::Box(root, "Box", uib::kBottom, {0, 40}, {900, 110});
  auto& bg = box.AddComponent<engine::Image>();
  bg.color = engine::Color::Rgb(40, 40, 48, 0.92f);
  bg.cornerRadius = 14;
  bg.raycastTarget = false;
  auto& label = uib::Label(box, "Text", text, uib::kCenter, {0, 0}, {860, 100}, 26, engine::Color::Rgb(255, 236, 180));
  label.alignment = engine::Text::Align::MiddleCenter;
  root.AddComponent<SelfRemover>();
  return root;
}
