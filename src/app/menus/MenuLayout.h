#pragma once
// The frame every menu and Bluetooth screen shares, laid out by layout groups so it fits 16:9 and 4:3 windows:
// a title row, a row of tool buttons (records, Bluetooth, settings, exit) and a grid of large buttons.
#include <string>

#include "app/framework/UiBuild.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace menus {

struct MenuFrame {
  engine::GameObject* root = nullptr;
  engine::GameObject* column = nullptr;  // the vertical group holding the rows
  engine::GameObject* bar = nullptr;     // tool buttons, side by side
  engine::GameObject* grid = nullptr;    // large buttons, three to a row
  engine::Text* title = nullptr;
};

inline const engine::Color& kMenuBackground = uib::Theme::Default().menuBackground;
inline const engine::Color& kToolColor = uib::Theme::Default().tool;
inline const engine::Color& kGameColor = uib::Theme::Default().game;
inline const engine::Color& kExitColor = uib::Theme::Default().danger;

// Makes root a full-screen canvas (or, with canvas false, a panel covering its parent) with the frame; columns
// sets the grid's column count, columnName the name of the object holding the rows.
MenuFrame BuildMenuFrame(engine::GameObject& root, const std::string& title, int columns = 3,
                         const std::string& columnName = "Column", bool canvas = true);
// A button in the tool row or the grid; its caption child is "Text".
engine::Button& ToolButton(MenuFrame& f, const std::string& name, const std::string& caption,
                           engine::Color color = kToolColor);
engine::Button& GridButton(MenuFrame& f, const std::string& name, const std::string& caption,
                           engine::Color color = kGameColor);
// A centred card over its parent (a notice or a prompt), dimming what lies underneath.
engine::GameObject& NoticeCard(engine::GameObject& root, engine::Vec2 size);
// The caption text of a button made here or by uib::Button.
engine::Text* CaptionOf(engine::GameObject& button);
// Sets the caption of the child button `name` of parent, if there is one.
void SetButtonCaption(engine::GameObject& parent, const std::string& name, const std::string& caption);

}  // namespace menus
