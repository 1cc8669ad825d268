#include "app/demo/DemoScene.h"

#include <string>

#include "app/framework/UiBuild.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/Sprite.h"

using namespace engine;

namespace demo {
namespace {

// Bounces its body inside the camera's view.
class DemoMover : public Component {
 public:
  void FixedUpdate() override {
    auto* body = gameObject().GetComponent<Rigidbody2D>();
    Camera* cam = scene().MainCamera();
    if (!body || !cam) return;
    const Vec3 p = transform().Position();
    // The velocity is turned only while it still points outward. With a half width of 8, a ball at
    // 8.1 moving at 1.5 gets -1.5 and is left alone on the next step even if still outside;
    // without the sign test it could flip on every step and stick at the edge. The limits are
    // measured from the world origin, so the camera has to stay at x and y 0.
    if ((p.x > cam->HalfWidth() && body->velocity.x > 0) || (p.x < -cam->HalfWidth() && body->velocity.x < 0))
      body->velocity.x = -body->velocity.x;
    if ((p.y > cam->HalfHeight() && body->velocity.y > 0) || (p.y < -cam->HalfHeight() && body->velocity.y < 0))
      body->velocity.y = -body->velocity.y;
  }
};

class DemoMain : public Component {
 public:
  int contacts = 0, spawned = 0, clicks = 0;
  Text* clickLabel = nullptr;

  void Start() override { StartRoutine(Spawner()); }

  Routine Spawner() {
    for (;;) {
      // One spark each half second with a life of two seconds keeps about four alive at a time.
      co_await Wait(0.5);
      GameObject& spark = scene().CreateObject("Spark", &gameObject());
      // x runs from -3 to 3 and starts over: the eighth spark, made with spawned at 7, is at -3
      // again.
      spark.transform().SetPosition({static_cast<float>(spawned % 7) - 3.f, 3.5f, 0});
      spark.AddComponent<SpriteRenderer>().shapes.push_back(Shape::MakeCircle({0, 0}, 0.15f, Color::Rgb(255, 200, 40)));
      ++spawned;
      // A spark lives two seconds; the delayed call dies with the demo if it goes first.
      WeakRef<GameObject> ref(&spark);
      Invoke([ref] { if (auto* s = ref.Get()) s->Destroy(); }, 2.0);
    }
  }

  void OnClick() {
    ++clicks;
    if (clickLabel) clickLabel->text = "点击 Clicks: " + std::to_string(clicks);
  }

  void OnMessage(const std::string& name) override {
    if (name != "OnRunEnd") return;
    scene().shell().Report("demo: contacts " + std::to_string(contacts) + ", sparks " + std::to_string(spawned) +
                              ", clicks " + std::to_string(clicks));
  }
};

class GoalCounter : public Component {
 public:
  // Set by BuildDemo after the component is added, hence the null test below.
  DemoMain* main = nullptr;
  void OnTriggerEnter(Collider&) override {
    if (main) ++main->contacts;
  }
};

void BuildDemo(GameObject& root) {
  auto& main = root.AddComponent<DemoMain>();
  GameObject& camObj = root.AddChild("Main Camera");
  camObj.tag = "MainCamera";
  camObj.transform().localPosition = {0, 0, -10};
  camObj.AddComponent<Camera>().orthographicSize = 5;

  GameObject& goal = root.AddChild("Goal");
  goal.AddComponent<BoxCollider2D>(Vec2{2, 2});
  goal.AddComponent<GoalCounter>().main = &main;
  goal.AddComponent<SpriteRenderer>().shapes.push_back(Shape::MakeRect({0, 0}, {2, 2}, Color::Rgb(80, 200, 120, 0.6f)));

  for (int i = 0; i < 12; ++i) {
    GameObject& ball = root.AddChild("Ball" + std::to_string(i));
    ball.transform().localPosition = {-6.f + i, (i % 5) - 2.f, 0};
    ball.AddComponent<Rigidbody2D>().velocity = {1.5f + 0.2f * i, (i % 2 ? 1.f : -1.f) * (1.f + 0.1f * i)};
    ball.AddComponent<CircleCollider2D>(0.3f);
    ball.AddComponent<DemoMover>();
    ball.AddComponent<SpriteRenderer>().shapes.push_back(
        Shape::MakeCircle({0, 0}, 0.3f, Color::Rgb(66 + i * 12, 133, 244 - i * 10)));
  }

  GameObject& ui = root.AddChild("Canvas");
  uib::Canvas(ui);
  uib::Label(ui, "Title", "Brevantix 演示 Demo", uib::kTop, {0, -20}, {800, 60}, 40, Color::Rgb(240, 240, 240));
  auto& button = uib::Button(ui, "ClickButton", "点我 Click me", uib::kTopLeft, {40, -100}, {260, 70});
  button.gameObject().GetComponent<RectTransform>()->pivot = {0, 1};
  main.clickLabel = &uib::Label(ui, "Clicks", "点击 Clicks: 0", uib::kTopLeft, {40, -180}, {300, 50}, 26,
                                Color::Rgb(240, 240, 240));
  main.clickLabel->gameObject().GetComponent<RectTransform>()->pivot = {0, 1};
  button.onClick.AddListener([&main] { main.OnClick(); });
  uib::Input(ui, "Name", "名字 Name", uib::kTopRight, {-40, -100}, {300, 60}).gameObject()
      .GetComponent<RectTransform>()->pivot = {1, 1};
  uib::Input(ui, "Password", "密码 Password", uib::kTopRight, {-40, -180}, {300, 60},
                 InputField::ContentType::Password).gameObject().GetComponent<RectTransform>()->pivot = {1, 1};
  uib::Dropdown(ui, "Language", {"中文", "English"}, uib::kTopRight, {-40, -260}, {300, 60}).gameObject()
      .GetComponent<RectTransform>()->pivot = {1, 1};
  uib::Toggle(ui, "Sound", "声音 Sound", uib::kBottomLeft, {40, 40}, {260, 50}, Color::Rgb(240, 240, 240)).gameObject()
      .GetComponent<RectTransform>()->pivot = {0, 0};
  auto& list = uib::ScrollList(ui, "List", uib::kBottomRight, {-40, 40}, {300, 240});
  list.gameObject().GetComponent<RectTransform>()->pivot = {1, 0};
  for (int i = 1; i <= 12; ++i) {
    GameObject& item = list.Content().AddChild("Item" + std::to_string(i));
    item.AddComponent<RectTransform>().sizeDelta = {0, 44};
    item.AddComponent<Image>().color = Color::Rgb(220, 228, 240);
    uib::Label(item, "Text", "设备 Device " + std::to_string(i), uib::kCenter, {0, 0}, {260, 40}, 22);
  }
}

}  // namespace

void RegisterTemplates(TemplateRegistry& registry) { registry.Register("demo", BuildDemo); }

}  // namespace demo
