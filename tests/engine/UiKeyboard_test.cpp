#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEventSystem.h"

using namespace engine;

namespace {

// Canvas units are pixels at 1280x720; y counts up from the bottom in rectangles, down from the top in events.
struct KeyboardFixture : ::testing::Test {
  KeyboardFixture() : scene(SceneServices{nullptr, nullptr, nullptr, &shell}) {
    scene.SetScreenSize(1280, 720);
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
  }
  GameObject& Control(const std::string& name, Rect r) {
    GameObject& o = canvas.AddChild(name);
    o.AddComponent<RectTransform>().SetFixed({0, 0}, {r.x, r.y}, {r.width, r.height});
    o.AddComponent<Image>();
    return o;
  }
  InputField& Field(const std::string& name, Rect r, const std::string& text = "") {
    auto& f = Control(name, r).AddComponent<InputField>();
    f.SetText(text);
    return f;
  }
  void Key(const std::string& k) {
    scene.InjectKey({k, true});
    scene.InjectKey({k, false});
    scene.Tick(0.01);
  }
  void Hold(const std::string& k, bool down) {
    scene.InjectKey({k, down});
    scene.Tick(0.01);
  }
  void Chord(const std::string& modifier, const std::string& k) {
    scene.InjectKey({modifier, true});
    scene.InjectKey({k, true});
    scene.InjectKey({k, false});
    scene.InjectKey({modifier, false});
    scene.Tick(0.01);
  }
  void Type(const std::string& utf8) {
    scene.InjectText(utf8);
    scene.Tick(0.01);
  }
  void Pointer(PointerEvent::Type type, float x, float y) {
    scene.InjectPointer({type, x, 720 - y});
    scene.Tick(0.01);
  }
  void Click(float x, float y) {
    Pointer(PointerEvent::Type::Down, x, y);
    Pointer(PointerEvent::Type::Up, x, y);
  }
  // Caret stops as a painter would record them: 10 units a character from x = 112.
  static void EvenStops(InputField& f) {
    f.drawn.stops.clear();
    for (size_t i = 0; i <= f.Length(); ++i) f.drawn.stops.push_back(112 + 10.f * i);
  }
  UIEventSystem& ui() { return scene.ui(); }

  RecordingShell shell;
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
};

}  // namespace

TEST_F(KeyboardFixture, CaretAndLengthCountCharactersNotBytes) {
  auto& f = Field("f", {100, 100, 400, 50}, "密码ab");
  f.Focus();
  EXPECT_EQ(f.Length(), 4u);
  EXPECT_EQ(f.Caret(), 4u);
  f.HandleKey("Left");
  f.HandleKey("Left");
  f.HandleKey("Left");
  EXPECT_EQ(f.Caret(), 1u);
  f.InsertText("é");
  EXPECT_EQ(f.text, "密é码ab");
  EXPECT_EQ(f.Caret(), 2u);
  f.HandleKey("BackSpace");
  f.HandleKey("Delete");
  EXPECT_EQ(f.text, "密ab");
  f.characterLimit = 4;
  f.InsertText("一二三");
  EXPECT_EQ(f.text, "密一ab") << "the limit counts characters";
  EXPECT_EQ(Utf8ByteOffset("密一ab", 2), 6u);
  EXPECT_EQ(Utf8ByteOffset("ab", 9), 2u);
}

TEST_F(KeyboardFixture, ShiftArrowsSelectAndTypingReplacesTheSelection) {
  auto& f = Field("f", {100, 100, 400, 50}, "hello wörld");
  Click(300, 120);
  ASSERT_TRUE(f.IsFocused());
  f.SetCaret(6);
  Hold("Shift", true);
  Key("End");
  EXPECT_EQ(f.SelectedText(), "wörld");
  Key("Left");
  EXPECT_EQ(f.SelectedText(), "wörl");
  Hold("Shift", false);
  Key("Left");  // collapses to the selection's start
  EXPECT_FALSE(f.HasSelection());
  EXPECT_EQ(f.Caret(), 6u);
  Hold("Shift", true);
  Key("Home");
  Hold("Shift", false);
  Type("Hi ");
  EXPECT_EQ(f.text, "Hi wörld");
  Chord("Control", "A");
  Key("BackSpace");
  EXPECT_EQ(f.text, "");
}

TEST_F(KeyboardFixture, ClickPlacesTheCaretAndDragSelects) {
  auto& f = Field("f", {100, 100, 400, 50}, "abcdef");
  EvenStops(f);
  Click(134, 120);  // between c and d (stops at 132 and 142)
  ASSERT_TRUE(f.IsFocused());
  EXPECT_EQ(f.Caret(), 2u);
  Pointer(PointerEvent::Type::Down, 141, 120);
  Pointer(PointerEvent::Type::Move, 163, 120);
  Pointer(PointerEvent::Type::Up, 163, 120);
  EXPECT_EQ(f.SelectedText(), "de");
  Hold("Shift", true);
  Click(112, 120);  // shift+click extends from the anchor
  Hold("Shift", false);
  EXPECT_EQ(f.SelectedText(), "abc");
  // Before any paint the caret falls on an even estimate, never past the text.
  auto& g = Field("g", {100, 300, 400, 50}, "xyz");
  Click(495, 320);
  EXPECT_EQ(g.Caret(), 3u);
  Click(101, 320);
  EXPECT_EQ(g.Caret(), 0u);
}

TEST_F(KeyboardFixture, CopyCutAndPasteGoThroughTheShellClipboard) {
  auto& f = Field("f", {100, 100, 400, 50}, "user名字");
  Click(300, 120);
  f.SetCaret(4);
  f.SetCaret(6, true);
  Chord("Control", "C");
  EXPECT_EQ(shell.ClipboardText(), "名字");
  Chord("Control", "X");
  EXPECT_EQ(f.text, "user");
  ASSERT_EQ(shell.clipboardWrites.size(), 2u);
  f.SetCaret(0);
  Chord("Control", "V");
  EXPECT_EQ(f.text, "名字user");
  EXPECT_EQ(f.Caret(), 2u);
  shell.SetClipboardTextFromOutside("a\nb");
  Chord("Control", "V");
  EXPECT_EQ(f.text, "名字a buser") << "a line break pastes as a space";
}

TEST_F(KeyboardFixture, PasswordsNeverReachTheClipboardAndPasteObeysTheField) {
  auto& p = Field("p", {100, 100, 400, 50}, "secret");
  p.contentType = InputField::ContentType::Password;
  Click(300, 120);
  Chord("Control", "A");
  Chord("Control", "C");
  Chord("Control", "X");
  EXPECT_TRUE(shell.clipboardWrites.empty());
  EXPECT_EQ(p.text, "secret") << "cut refused as a whole";
  auto& pin = Field("pin", {100, 300, 400, 50});
  pin.contentType = InputField::ContentType::Pin;
  pin.characterLimit = 4;
  Click(300, 320);
  shell.SetClipboardTextFromOutside("12 34 56");
  Chord("Control", "V");
  EXPECT_EQ(pin.text, "1234");
}

TEST_F(KeyboardFixture, APasteAnsweredAfterTheFieldIsGoneIsDropped) {
  shell.holdClipboardReads = true;
  shell.SetClipboardTextFromOutside("late");
  auto& f = Field("f", {100, 100, 400, 50});
  Click(300, 120);
  Chord("Control", "V");
  ASSERT_EQ(shell.pendingClipboardReads.size(), 1u);
  f.gameObject().Destroy();
  scene.Tick(0.01);  // freed at the end of this frame
  shell.AnswerClipboardReads();
  EXPECT_EQ(shell.clipboardReads, 1);
  // And a field that stopped editing meanwhile keeps its text.
  auto& g = Field("g", {100, 300, 400, 50}, "kept");
  Click(300, 320);
  Chord("Control", "V");
  Key("Escape");
  shell.AnswerClipboardReads();
  EXPECT_EQ(g.text, "kept");
}

TEST_F(KeyboardFixture, TabAndShiftTabWalkTheControlsAndEnterSubmits) {
  auto& user = Field("user", {100, 500, 400, 50}, "old");
  auto& pass = Field("pass", {100, 400, 400, 50});
  auto& disabled = Control("off", {100, 300, 400, 50}).AddComponent<Button>();
  disabled.interactable = false;
  auto& hidden = Control("hidden", {100, 250, 400, 50});
  hidden.AddComponent<Button>();
  hidden.SetActive(false);
  auto& login = Control("login", {100, 200, 400, 50}).AddComponent<Button>();
  int logins = 0;
  login.onClick.AddListener([&] { ++logins; });
  std::string submitted;
  pass.onSubmit.AddListener([&](const std::string& t) { submitted = t; });

  EXPECT_EQ(ui().FocusOrder(), (std::vector<Selectable*>{&user, &pass, &login}));
  Key("Tab");
  EXPECT_EQ(ui().KeyboardFocus(), &user);
  EXPECT_TRUE(user.IsFocused());
  EXPECT_TRUE(ui().FocusVisible());
  Type("name");  // arriving by Tab selected the old text
  EXPECT_EQ(user.text, "name");
  Key("Tab");
  EXPECT_FALSE(user.IsFocused());
  EXPECT_TRUE(pass.IsFocused());
  Type("pw");
  Key("Return");
  EXPECT_EQ(submitted, "pw");
  EXPECT_FALSE(pass.IsFocused());
  EXPECT_EQ(ui().KeyboardFocus(), &pass) << "the focus stays for the next Tab";
  Key("Tab");
  EXPECT_EQ(ui().KeyboardFocus(), &login);
  Key("Return");
  Key("Space");
  EXPECT_EQ(logins, 2);
  Key("Tab");
  EXPECT_EQ(ui().KeyboardFocus(), &user) << "wraps round";
  Hold("Shift", true);
  Key("Tab");
  Hold("Shift", false);
  EXPECT_EQ(ui().KeyboardFocus(), &login);
  login.gameObject().Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(ui().KeyboardFocus(), nullptr);
  Key("Tab");
  EXPECT_EQ(ui().KeyboardFocus(), &user) << "after the focused control went, Tab starts over";
}

TEST_F(KeyboardFixture, ClicksOnButtonsTakeNoFocusSoGameKeysDoNotPressThem) {
  auto& b = Control("b", {100, 100, 200, 50}).AddComponent<Button>();
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  Click(150, 120);
  EXPECT_EQ(clicks, 1);
  Key("Space");
  Key("Return");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui().KeyboardFocus(), nullptr);
  Key("Tab");
  Click(900, 600);  // a click elsewhere takes the focus away
  EXPECT_EQ(ui().KeyboardFocus(), nullptr);
}

TEST_F(KeyboardFixture, TogglesDropdownsAndSlidersWorkFromTheKeyboard) {
  auto& t = Control("t", {100, 600, 50, 50}).AddComponent<Toggle>();
  auto& d = Control("d", {100, 500, 200, 50}).AddComponent<Dropdown>();
  d.options = {"week", "month", "year"};
  auto& s = Control("s", {100, 300, 300, 40}).AddComponent<Slider>();
  s.minValue = 0;
  s.maxValue = 10;
  s.wholeNumbers = true;
  int changes = 0;
  d.onValueChanged.AddListener([&](int) { ++changes; });

  Key("Tab");
  Key("Space");
  EXPECT_TRUE(t.isOn);
  Key("Return");
  EXPECT_FALSE(t.isOn);

  Key("Tab");
  Key("Down");  // closed: steps the choice
  EXPECT_EQ(d.Value(), 1);
  Key("Return");
  ASSERT_TRUE(d.IsExpanded());
  Key("Down");
  Key("Down");  // held at the last option
  EXPECT_EQ(d.Highlighted(), 2);
  Key("Escape");
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_EQ(d.Value(), 1) << "Escape chooses nothing";
  Key("Space");
  Key("Up");
  Key("Up");
  Key("Return");
  EXPECT_EQ(d.Value(), 0);
  EXPECT_EQ(changes, 2);
  Key("Space");
  Key("Tab");  // leaving closes the list
  EXPECT_FALSE(d.IsExpanded());

  EXPECT_EQ(ui().KeyboardFocus(), &s);
  Key("Right");
  Key("Right");
  Key("Up");
  EXPECT_FLOAT_EQ(s.Value(), 3);
  Key("Left");
  EXPECT_FLOAT_EQ(s.Value(), 2);
  Key("End");
  EXPECT_FLOAT_EQ(s.Value(), 10);
  Key("Right");
  EXPECT_FLOAT_EQ(s.Value(), 10);
  Key("Home");
  EXPECT_FLOAT_EQ(s.Value(), 0);
}

TEST_F(KeyboardFixture, SliderFollowsThePointerInWholeSteps) {
  auto& s = Control("s", {100, 300, 300, 40}).AddComponent<Slider>();
  s.minValue = 0;
  s.maxValue = 100;
  float reported = -1;
  s.onValueChanged.AddListener([&](float v) { reported = v; });
  s.SetValue(50);
  const Rect track = s.TrackRect();
  EXPECT_FLOAT_EQ(track.width, 300 - 40) << "the handle's radius is kept clear at both ends";
  Pointer(PointerEvent::Type::Down, track.x + track.width * 0.25f, 320);
  EXPECT_NEAR(s.Value(), 25, 0.01);
  Pointer(PointerEvent::Type::Move, 1000, 320);  // past the end: clamped
  EXPECT_FLOAT_EQ(s.Value(), 100);
  Pointer(PointerEvent::Type::Up, 1000, 320);
  EXPECT_FLOAT_EQ(reported, 100);
  s.wholeNumbers = true;
  s.SetValue(33.6f);
  EXPECT_FLOAT_EQ(s.Value(), 34);
  EXPECT_FLOAT_EQ(s.NormalizedValue(), 0.34f);
  s.minValue = s.maxValue = 5;  // an empty range does not divide by zero
  EXPECT_FLOAT_EQ(s.NormalizedValue(), 0);
}

TEST_F(KeyboardFixture, AnEndOfEditHandlerThatRemovesOrMovesTheFocusIsObeyed) {
  auto& a = Field("a", {100, 500, 400, 50});
  auto& b = Control("b", {100, 400, 400, 50}).AddComponent<Button>();
  auto& c = Field("c", {100, 300, 400, 50});
  a.onEndEdit.AddListener([&](const std::string&) { b.gameObject().Destroy(); });
  Key("Tab");
  ASSERT_EQ(ui().KeyboardFocus(), &a);
  ui().SetKeyboardFocus(&b);  // a's edit ends on the way, and its handler takes the button away
  EXPECT_EQ(ui().KeyboardFocus(), nullptr);
  a.onEndEdit.RemoveAllListeners();
  scene.Tick(0.01);
  Key("Tab");
  EXPECT_EQ(ui().KeyboardFocus(), &a);
  Key("Tab");
  EXPECT_EQ(ui().KeyboardFocus(), &c) << "the button is gone from the order";
  Hold("Shift", true);
  Key("Tab");
  Hold("Shift", false);
  Key("Escape");  // ends a's edit; the focus stays on a
  EXPECT_FALSE(a.IsFocused());
  EXPECT_EQ(ui().KeyboardFocus(), &a);
  a.onEndEdit.AddListener([&](const std::string&) { ui().SetKeyboardFocus(&c); });
  Key("Return");  // editing again
  ASSERT_TRUE(a.IsFocused());
  auto& d = Field("d", {100, 200, 400, 50});
  ui().SetKeyboardFocus(&d);
  EXPECT_EQ(ui().KeyboardFocus(), &c) << "the handler's choice stands";
  EXPECT_TRUE(c.IsFocused());
  EXPECT_FALSE(d.IsFocused()) << "only one field edits";
  EXPECT_FALSE(d.HasKeyboardFocus());
}
