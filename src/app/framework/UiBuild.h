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
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"

namespace uib {

inline constexpr engine::Vec2 kCenter{0.5f, 0.5f};
inline constexpr engine::Vec2 kTop{0.5f, 1.f};
inline constexpr engine::Vec2 kBottom{0.5f, 0.f};
inline constexpr engine::Vec2 kTopLeft{0.f, 1.f};
inline constexpr engine::Vec2 kTopRight{1.f, 1.f};
inline constexpr engine::Vec2 kBottomLeft{0.f, 0.f};
inline constexpr engine::Vec2 kBottomRight{1.f, 0.f};

// Makes `root` a full-screen canvas (1280x720 reference).
engine::Canvas& MakeCanvas(engine::GameObject& root);
// A child that covers its parent, with a background colour.
engine::GameObject& Panel(engine::GameObject& parent, const std::string& name, engine::Color color);
engine::GameObject& Box(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                        engine::Vec2 size);
engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, engine::Vec2 anchor,
                    engine::Vec2 pos, engine::Vec2 size, float fontSize = 28,
                    engine::Color color = engine::Color::Rgb(30, 30, 30));
// A button with a background image and a centred caption child named "Text".
engine::Button& MakeButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                           engine::Color color = engine::Color::Rgb(66, 133, 244));
engine::InputField& MakeInput(engine::GameObject& parent, const std::string& name, const std::string& placeholder,
                              engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                              engine::InputField::ContentType type = engine::InputField::ContentType::Standard);
engine::Dropdown& MakeDropdown(engine::GameObject& parent, const std::string& name,
                               const std::vector<std::string>& options, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 size);
engine::Toggle& MakeToggle(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                           engine::Color labelColor = engine::Color::Rgb(30, 30, 30));
engine::ScrollList& MakeScrollList(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                                   engine::Vec2 pos, engine::Vec2 size);
// Sets the caption of a button made by MakeButton.
void SetCaption(engine::Button& button, const std::string& caption);

}  // namespace uib
