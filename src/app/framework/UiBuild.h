#pragma once
// Short builders for the UI trees that templates make: canvas, panels, labels, buttons, inputs, drop-downs.
// Positions are canvas units against the given anchor of the parent (pivot at the same anchor).
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"

namespace engine {
class Scene;
}

namespace uib {

// The one look of the app's screens: colours, type sizes and spacing every template builds with.
struct Theme {
  engine::Color background = engine::Color::Rgb(236, 241, 248);
  engine::Color card = engine::Color::Rgb(248, 249, 252);
  engine::Color ink = engine::Color::Rgb(30, 40, 70);
  engine::Color muted = engine::Color::Rgb(90, 100, 120);
  engine::Color primary = engine::Color::Rgb(52, 120, 246);
  engine::Color secondary = engine::Color::Rgb(110, 125, 150);
  engine::Color danger = engine::Color::Rgb(200, 70, 60);
  engine::Color link = engine::Color::Rgb(90, 160, 120);
  // Menus: tool buttons, game tiles, and the buttons that go somewhere good (records, scan, continue).
  engine::Color tool = engine::Color::Rgb(96, 108, 130);
  engine::Color game = engine::Color::Rgb(66, 133, 244);
  engine::Color go = engine::Color::Rgb(52, 168, 83);
  engine::Color neutral = engine::Color::Rgb(120, 128, 145);
  engine::Color menuBackground = engine::Color::Rgb(236, 240, 247);
  // A message that needs the user's eye but is not a failure.
  engine::Color warning = engine::Color::Rgb(200, 90, 40);
  // Status lines: what went well, what went wrong, and what is only under way.
  engine::Color success = engine::Color::Rgb(30, 130, 60);
  engine::Color error = engine::Color::Rgb(180, 40, 40);
  engine::Color pending = engine::Color::Rgb(90, 100, 120);
  // A control that cannot be used yet (a locked game).
  engine::Color locked = engine::Color::Rgb(168, 174, 186);
  float titleSize = 40;
  float bodySize = 26;
  float smallSize = 22;
  float rowHeight = 64;
  float spacing = 14;
  // Cards: the rounded panels that group a screen's rows.
  float cardRadius = 20;
  static const Theme& Default() {
    static const Theme theme;
    return theme;
  }
};

inline constexpr engine::Vec2 kCenter{0.5f, 0.5f};
inline constexpr engine::Vec2 kTop{0.5f, 1.f};
inline constexpr engine::Vec2 kBottom{0.5f, 0.f};
inline constexpr engine::Vec2 kTopLeft{0.f, 1.f};
inline constexpr engine::Vec2 kTopRight{1.f, 1.f};
inline constexpr engine::Vec2 kBottomLeft{0.f, 0.f};
inline constexpr engine::Vec2 kBottomRight{1.f, 0.f};

// Makes `root` a full-screen canvas (1280x720 reference).
engine::Canvas& Canvas(engine::GameObject& root);
// A child that covers its parent, with a background colour.
engine::GameObject& Panel(engine::GameObject& parent, const std::string& name, engine::Color color);
engine::GameObject& Box(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                        engine::Vec2 size);
engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, engine::Vec2 anchor,
                    engine::Vec2 pos, engine::Vec2 size, float fontSize = 28,
                    engine::Color color = engine::Color::Rgb(30, 30, 30));
// A button with a background image and a centred caption child named "Text".
engine::Button& Button(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                           engine::Color color = engine::Color::Rgb(66, 133, 244));
engine::InputField& Input(engine::GameObject& parent, const std::string& name, const std::string& placeholder,
                              engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                              engine::InputField::ContentType type = engine::InputField::ContentType::Standard);
engine::Dropdown& Dropdown(engine::GameObject& parent, const std::string& name,
                               const std::vector<std::string>& options, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 size);
engine::Toggle& Toggle(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                           engine::Color labelColor = engine::Color::Rgb(30, 30, 30));
engine::ScrollList& ScrollList(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                                   engine::Vec2 pos, engine::Vec2 size);
// How a child of a layout group asks for room: preferred width and height, and shares of the spare width and
// height; -1 leaves one unset.
struct Fit {
  float width = -1, height = -1, flexWidth = -1, flexHeight = -1;
};
// Asks the parent's layout group for room as `fit` says (an object asked twice keeps the last).
engine::LayoutElement& Place(engine::GameObject& o, Fit fit);
// The laid-out forms: children that a row or column of their parent places, asking for room as `fit` says.
engine::GameObject& Box(engine::GameObject& parent, const std::string& name, Fit fit);
engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, Fit fit,
                    float fontSize, engine::Color color,
                    engine::Text::Align align = engine::Text::Align::MiddleLeft);
// A button whose caption child "Text" keeps to one line.
engine::Button& Button(engine::GameObject& parent, const std::string& name, const std::string& caption, Fit fit,
                       float fontSize, engine::Color color, engine::Color captionColor = engine::Color{1, 1, 1, 1});
// Children side by side at the row's full height (evenWidths: sharing its width alike).
engine::GameObject& Row(engine::GameObject& parent, const std::string& name, Fit fit, float spacing,
                        bool evenWidths = false);
// Children stacked from the top at the column's full width.
engine::GameObject& Column(engine::GameObject& parent, const std::string& name, Fit fit, float padding,
                           float spacing);
// A column on a rounded panel of the theme's card colour: laid out by its parent, or fixed where it is placed.
engine::GameObject& Card(engine::GameObject& parent, const std::string& name, Fit fit, float padding, float spacing);
engine::GameObject& Card(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size, float padding, float spacing);
// Asks a layout group for this height (preferred and least) and a share of the spare width; an object asked twice
// keeps one request, the last.
engine::LayoutElement& Prefer(engine::GameObject& o, float height, float flexibleWidth = 1);
// A status line's words and the theme's colour for how it went.
enum class Tone { Success, Error, Pending };
void SetStatus(engine::Text* line, const std::string& text, Tone tone);
// A one-line notice over whatever screen is shown, gone by itself after `seconds` (a confirmation that outlives
// the screen that gave it). A root object named "Toast" with a child "Text".
engine::GameObject& Toast(engine::Scene& scene, const std::string& text, Tone tone, double seconds = 2.0);
// Sets the caption of a button made by Button.
void SetCaption(engine::Button& button, const std::string& caption);

}  // namespace uib
