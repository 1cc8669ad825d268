#include "app/framework/UiBuild.h"

#include "engine/Component.h"
#include "engine/Scene.h"

using namespace engine;

namespace {
class ToastLife : public engine::Component {
 public:
  double seconds = 2;
  void Start() override { Invoke([this] { gameObject().Destroy(); }, seconds); }
};
}  // namespace

namespace uib {

engine::Canvas& Canvas(GameObject& root) {
  root.AddComponent<RectTransform>().Stretch();
  return root.AddComponent<engine::Canvas>();
}

GameObject& Panel(GameObject& parent, const std::string& name, Color color) {
  GameObject& o = parent.AddChild(name);
  o.AddComponent<RectTransform>().Stretch();
  o.AddComponent<Image>().color = color;
  return o;
}

GameObject& Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject& o = parent.AddChild(name);
  o.AddComponent<RectTransform>().SetFixed(anchor, pos, size);
  return o;
}

Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
            float fontSize, Color color) {
  GameObject& o = Box(parent, name, anchor, pos, size);
  Text& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  return t;
}

engine::Button& Button(GameObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 pos,
                   Vec2 size, Color color) {
  GameObject& o = Box(parent, name, anchor, pos, size);
  Image& img = o.AddComponent<Image>();
  img.color = color;
  img.cornerRadius = 10;
  engine::Button& b = o.AddComponent<engine::Button>();
  GameObject& label = o.AddChild("Text");
  label.AddComponent<RectTransform>().Stretch();
  Text& t = label.AddComponent<Text>();
  t.text = caption;
  t.color = Color{1, 1, 1, 1};
  t.fontSize = size.y * 0.45f;
  return b;
}

engine::InputField& Input(GameObject& parent, const std::string& name, const std::string& placeholder, Vec2 anchor,
                      Vec2 pos, Vec2 size, engine::InputField::ContentType type) {
  GameObject& o = Box(parent, name, anchor, pos, size);
  Image& img = o.AddComponent<Image>();
  img.color = Color{1, 1, 1, 1};
  img.cornerRadius = 6;
  engine::InputField& f = o.AddComponent<engine::InputField>();
  f.placeholder = placeholder;
  f.contentType = type;
  return f;
}

engine::Dropdown& Dropdown(GameObject& parent, const std::string& name, const std::vector<std::string>& options,
                       Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject& o = Box(parent, name, anchor, pos, size);
  o.AddComponent<Image>().color = Color{1, 1, 1, 1};
  engine::Dropdown& d = o.AddComponent<engine::Dropdown>();
  d.options = options;
  return d;
}

engine::Toggle& Toggle(GameObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 pos,
                   Vec2 size, Color labelColor) {
  GameObject& o = Box(parent, name, anchor, pos, size);
  o.AddComponent<Image>().color = Color{0, 0, 0, 0};
  engine::Toggle& t = o.AddComponent<engine::Toggle>();
  GameObject& label = o.AddChild("Label");
  auto& rt = label.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {-size.y, 0};
  rt.anchoredPosition = {size.y / 2, 0};
  Text& text = label.AddComponent<Text>();
  text.text = caption;
  text.color = labelColor;
  text.alignment = Text::Align::MiddleLeft;
  text.fontSize = size.y * 0.5f;
  return t;
}

engine::ScrollList& ScrollList(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject& o = Box(parent, name, anchor, pos, size);
  o.AddComponent<Image>().color = Color{0.95f, 0.95f, 0.97f, 1};
  return o.AddComponent<engine::ScrollList>();
}

LayoutElement& Place(GameObject& o, Fit fit) {
  auto* existing = o.GetComponent<LayoutElement>();
  auto& e = existing ? *existing : o.AddComponent<LayoutElement>();
  e.preferredWidth = fit.width;
  e.preferredHeight = fit.height;
  e.flexibleWidth = fit.flexWidth;
  e.flexibleHeight = fit.flexHeight;
  return e;
}

namespace {
GameObject& Stack(GameObject& o, float padding, float spacing) {
  auto& v = o.AddComponent<VerticalLayoutGroup>();
  v.padding = Padding::All(padding);
  v.spacing = spacing;
  v.childForceExpandWidth = true;
  return o;
}

GameObject& CardFace(GameObject& o) {
  const Theme& theme = Theme::Default();
  Image& img = o.AddComponent<Image>();
  img.color = theme.card;
  img.cornerRadius = theme.cardRadius;
  img.raycastTarget = false;
  return o;
}
}  // namespace

GameObject& Box(GameObject& parent, const std::string& name, Fit fit) {
  GameObject& o = parent.AddChild(name);
  o.AddComponent<RectTransform>();
  Place(o, fit);
  return o;
}

Text& Label(GameObject& parent, const std::string& name, const std::string& text, Fit fit, float fontSize,
            Color color, Text::Align align) {
  Text& t = Box(parent, name, fit).AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

engine::Button& Button(GameObject& parent, const std::string& name, const std::string& caption, Fit fit,
                       float fontSize, Color color, Color captionColor) {
  engine::Button& b = Button(parent, name, caption, kCenter, {0, 0}, {0, 0}, color);
  Place(b.gameObject(), fit);
  Text& t = *b.gameObject().Find("Text")->GetComponent<Text>();
  t.fontSize = fontSize;
  t.color = captionColor;
  t.wrap = false;
  return b;
}

GameObject& Row(GameObject& parent, const std::string& name, Fit fit, float spacing, bool evenWidths) {
  GameObject& o = Box(parent, name, fit);
  auto& h = o.AddComponent<HorizontalLayoutGroup>();
  h.spacing = spacing;
  h.childForceExpandHeight = true;
  h.childForceExpandWidth = evenWidths;
  return o;
}

GameObject& Column(GameObject& parent, const std::string& name, Fit fit, float padding, float spacing) {
  return Stack(Box(parent, name, fit), padding, spacing);
}

GameObject& Card(GameObject& parent, const std::string& name, Fit fit, float padding, float spacing) {
  return Stack(CardFace(Box(parent, name, fit)), padding, spacing);
}

GameObject& Card(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, float padding,
                 float spacing) {
  return Stack(CardFace(Box(parent, name, anchor, pos, size)), padding, spacing);
}

LayoutElement& Prefer(GameObject& o, float height, float flexibleWidth) {
  auto* existing = o.GetComponent<LayoutElement>();
  auto& e = existing ? *existing : o.AddComponent<LayoutElement>();
  e.preferredHeight = e.minHeight = height;
  e.flexibleWidth = flexibleWidth;
  return e;
}

void SetCaption(engine::Button& button, const std::string& caption) {
  if (auto* label = button.gameObject().Find("Text"))
    if (auto* t = label->GetComponent<Text>()) t->text = caption;
}

GameObject& Toast(Scene& scene, const std::string& text, Tone tone, double seconds) {
  GameObject& root = scene.CreateObject("Toast");
  Canvas(root).sortingOrder = 40;
  const Theme& theme = Theme::Default();
  GameObject& box = Box(root, "Box", kBottom, {0, 60}, {720, 64});
  Image& img = box.AddComponent<Image>();
  img.color = Color::Rgb(255, 255, 255);
  img.cornerRadius = 14;
  img.raycastTarget = false;
  Text& t = Label(box, "Text", text, kCenter, {0, 0}, {680, 56}, theme.bodySize);
  t.color = tone == Tone::Success ? theme.success : tone == Tone::Error ? theme.error : theme.pending;
  root.AddComponent<ToastLife>().seconds = seconds;
  return root;
}

void SetStatus(Text* line, const std::string& text, Tone tone) {
  if (!line) return;
  line->text = text;
  const Theme& theme = Theme::Default();
  line->color = tone == Tone::Success ? theme.success : tone == Tone::Error ? theme.error : theme.pending;
}

}  // namespace uib
