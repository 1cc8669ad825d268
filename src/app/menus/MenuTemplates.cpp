#include "app/menus/MenuTemplates.h"

#include "app/cadence/CD_ReadScore.h"
#include "app/device/BleAutoConnect.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "app/menus/BlutoothScan.h"
#include "app/menus/ButtonFun.h"
#include "app/menus/E_MenuGames.h"
#include "app/menus/MenuAccount.h"
#include "app/menus/MenuLayout.h"
#include "app/menus/RoadScene.h"
#include "app/menus/UIG_Cadence.h"
#include "app/menus/UIG_HandGrip.h"
#include "app/menus/UIG_JumpJump.h"
#include "app/menus/UIG_Lock.h"
#include "app/menus/UIG_ModeSlect.h"
#include "app/menus/UIG_Stepper.h"
#include "app/menus/UI_Ble.h"
#include "app/menus/UI_Blutooth.h"
#include "app/menus/UI_None.h"
#include "app/menus/UI_SportSlect.h"
#include "app/web/WebTest.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using engine::Color;
using engine::GameObject;

namespace menus {
namespace {

// Builders call this for names other areas register too; an unregistered one matters only when the
// menu tries to open it.
engine::Template T(GameObject& root, const std::string& name) { return Named(root.scene(), name); }

// The button reconnects slot 1 to the stored device when its screen opens, and shows the link state by its
// colour: light grey until connected, light blue once the device has told its mode. Its caption is dark to
// read on both.
void AutoConnectOn(engine::Button& button) {
  if (auto* img = button.gameObject().GetComponent<engine::Image>()) img->color = Color{1, 1, 1, 1};
  if (auto* caption = CaptionOf(button.gameObject())) caption->color = Color::Rgb(30, 40, 70);
  button.colors.normal = Color{0.7f, 0.7f, 0.7f, 1};
  button.gameObject().AddComponent<BleAutoConnect>();
}

// The tool row every game menu has; the captions are filled by the menu from the labels' own names.
void ToolRow(MenuFrame& f, UIG_GameMenu& menu) {
  auto& records = ToolButton(f, "Achievements", UI_Language::Achievements, uib::Theme::Default().go);
  records.onClick.AddListener([&menu] { menu.OnToScore(); });
  auto& bt = ToolButton(f, "ConnectBluetooth", UI_Language::ConnectBluetooth);
  bt.onClick.AddListener([&menu] { menu.OnToBluetooth(); });
  AutoConnectOn(bt);
  auto& settings = ToolButton(f, "Settings", UI_Language::MenuSettings);
  settings.onClick.AddListener([&menu] { menu.OnToSettings(); });
  auto& exit = ToolButton(f, "Exit", UI_Language::Exit, kExitColor);
  exit.onClick.AddListener([&menu] { menu.OnExit(); });
  menu.Achievements = CaptionOf(records.gameObject());
  menu.ConnectBluetooth = CaptionOf(bt.gameObject());
  menu.Exit = CaptionOf(exit.gameObject());
  menu.p_UI_Corse = T(*f.root, kRecords);
  menu.p_UI_Blutooth = T(*f.root, "UI_Blutooth");
  menu.p_UIG_Lock = T(*f.root, "UIG_Lock");
  menu.p_UI_Ble = T(*f.root, "UI_Ble");
  menu.p_UI_Settings = T(*f.root, kSettings);
}

// A game tile; one whose screen (tmpl) is not in this build looks locked: grey, with a second line saying so.
// Pressing it still shows the lock notice.
template <class Menu>
void Game(MenuFrame& f, Menu& menu, const std::string& word, const std::string& caption, const char* tmpl) {
  const bool locked = !tmpl || !f.root->scene().templates().Has(tmpl);
  auto& b = GridButton(f, "Game_" + word, locked ? caption + "\n" + UI_Language::LockedTag : caption,
                       locked ? uib::Theme::Default().locked : kGameColor);
  b.onClick.AddListener([&menu, word] { menu.OnSlectGmae(word); });
  if (locked)
    if (auto* t = CaptionOf(b.gameObject())) t->fontSize = 28;
}

void BuildHandGrip(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::MenuHandGrip);
  auto& m = root.AddComponent<UIG_HandGrip>();
  ToolRow(f, m);
  Game(f, m, E_HandGripGame::PlaneWar, UI_Language::GamePlaneWar, "PlaneWar");
  Game(f, m, E_HandGripGame::FlappyBird, UI_Language::GameFlappyBird, "FlappyBird");
  Game(f, m, E_HandGripGame::GripJump, UI_Language::GameGripJump, "GripJump");
  Game(f, m, E_HandGripGame::DouYin, UI_Language::GameDouYin, "DouYin");
  Game(f, m, E_HandGripGame::TikTok, UI_Language::GameTikTok, "TikTok");
  Game(f, m, E_HandGripGame::Mathc3Game, UI_Language::GameMathc3, nullptr);
  m.p_PlaneWar = T(root, "PlaneWar");
  m.p_FlappyBird = T(root, "FlappyBird");
  m.p_GripJump = T(root, "GripJump");
  m.p_DouYin = T(root, "DouYin");
  m.p_TikTok = T(root, "TikTok");
  // The link checker the video choices may run first (with OnCheck as its answer); nothing starts it yet.
  root.AddChild("WebTest").AddComponent<WebTest>();
}

void BuildStepper(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::MenuStepper);
  auto& m = root.AddComponent<UIG_Stepper>();
  ToolRow(f, m);
  auto& adjust = ToolButton(f, "CalibrateDevice", UI_Language::CalibrateDevice);
  adjust.onClick.AddListener([&m] { m.OnAdjust(); });
  m.CalibrateDevice = CaptionOf(adjust.gameObject());
  Game(f, m, E_StepperGame::PlaneWar, UI_Language::GamePlaneWar, "PlaneWar");
  Game(f, m, E_StepperGame::FlappyBird, UI_Language::GameFlappyBird, "FlappyBird");
  Game(f, m, E_StepperGame::DropStar, UI_Language::GameDropStar, "DropStar");
  Game(f, m, E_StepperGame::BrickBall, UI_Language::GameBrickBall, "BrickBall");
  Game(f, m, E_StepperGame::JumpBall, UI_Language::GameJumpBall, nullptr);
  Game(f, m, E_StepperGame::Mathc3Game, UI_Language::GameMathc3, nullptr);
  m.p_Adjust = T(root, kCalibration);
  m.p_PlaneWar = T(root, "PlaneWar");
  m.p_FlappyBird = T(root, "FlappyBird");
  m.p_DropStar = T(root, "DropStar");
  m.p_BrickBall = T(root, "BrickBall");
}

void BuildCadence(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::MenuCadence);
  auto& m = root.AddComponent<UIG_Cadence>();
  ToolRow(f, m);
  Game(f, m, E_CadenceGame::Run, UI_Language::GameRun, kRun);
  Game(f, m, E_CadenceGame::Rider, UI_Language::GameRider, kRide);
  Game(f, m, E_CadenceGame::Jump, UI_Language::GameJump, nullptr);
  m.p_Run = T(root, kRun);
  m.p_Rider = T(root, kRide);
  // The device's stored scores are offered over the menu, before a run or ride can start.
  GameObject& reader = root.AddChild("CD_ReadScore");
  reader.AddComponent<engine::RectTransform>().Stretch();
  reader.AddComponent<CD_ReadScore>().p_SaveScore = T(root, "CD_SaveScore");
}

void BuildJumpJump(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::MenuJumpJump);
  auto& m = root.AddComponent<UIG_JumpJump>();
  ToolRow(f, m);
  // No game buttons are made for this menu, so the hint goes into the grid in their place.
  uib::Label(*f.grid, "Hint", UI_Language::MenuJumpJumpHint, uib::kCenter, {0, 0}, {600, 150}, 30,
             Color::Rgb(90, 100, 120));
}

void BuildNone(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::MenuNone, 1);
  auto& m = root.AddComponent<UI_None>();
  auto& bt = GridButton(f, "ConnectBluetooth", UI_Language::ConnectBluetooth);
  bt.onClick.AddListener([&m] { m.OnToBluetooth(); });
  AutoConnectOn(bt);
  auto& settings = ToolButton(f, "Settings", UI_Language::MenuSettings);
  settings.onClick.AddListener([&m] { m.OnToSettings(); });
  auto& exit = ToolButton(f, "Exit", UI_Language::Exit, kExitColor);
  exit.onClick.AddListener([&m] { m.OnExit(); });
  uib::Label(*f.column, "Hint", UI_Language::MenuNoneHint, uib::kCenter, {0, 0}, {900, 60}, 26,
             Color::Rgb(90, 100, 120))
      .gameObject()
      .AddComponent<engine::LayoutElement>()
      .preferredHeight = 60;
  m.ConnectBluetooth = CaptionOf(bt.gameObject());
  m.Exit = CaptionOf(exit.gameObject());
  m.p_UI_Blutooth = T(root, "UI_Blutooth");
  m.p_UI_Settings = T(root, kSettings);
}

void BuildSportSlect(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::MenuSportSlect);
  auto& m = root.AddComponent<UI_SportSlect>();
  ToolButton(f, "Achievements", UI_Language::Achievements, uib::Theme::Default().go)
      .onClick.AddListener([&m] { m.OnToScore(); });
  ToolButton(f, "ConnectBluetooth", UI_Language::ConnectBluetooth).onClick.AddListener([&m] { m.OnToBluetooth(); });
  ToolButton(f, "Exit", UI_Language::Exit, kExitColor).onClick.AddListener([&m] { m.OnExit(); });
  const std::pair<const char*, std::string*> sports[] = {{"HandGrip", &UI_Language::MenuHandGrip},
                                                         {"Stepper", &UI_Language::MenuStepper},
                                                         {"Cadence", &UI_Language::MenuCadence}};
  for (const auto& [word, caption] : sports) {
    const std::string w = word;
    GridButton(f, std::string("Sport_") + word, *caption).onClick.AddListener([&m, w] { m.OnSlectGame(w); });
  }
  m.p_UI_Corse = T(root, kRecords);
  m.p_UI_Blutooth = T(root, "UI_Blutooth");
}

void BuildModeSlect(GameObject& root) {
  uib::Canvas(root);
  uib::Panel(root, "Background", kMenuBackground);
  auto& m = root.AddComponent<UIG_ModeSlect>();
  m.p_UIG_None = T(root, "UI_None");
  m.p_UIG_JumpJump = T(root, "UIG_JumpJump");
  m.p_UIG_Stepper = T(root, "UIG_Stepper");
  m.p_UIG_HandGrip = T(root, "UIG_HandGrip");
  m.p_UIG_Cadence = T(root, "UIG_Cadence");
}

// The notice gets no button and no listener here; what ends it is up to UIG_Lock.
void BuildLock(GameObject& root) {
  GameObject& card = NoticeCard(root, {640, 200});
  uib::Label(card, "Text", UI_Language::LockNotice, uib::kCenter, {0, 0}, {600, 160}, 34, Color::Rgb(30, 40, 70));
  root.AddComponent<UIG_Lock>();
}

void BuildDevicePrompt(GameObject& root) {
  GameObject& card = NoticeCard(root, {720, 320});
  uib::Label(card, "Text", UI_Language::DevicePrompt, uib::kTop, {0, -40}, {660, 120}, 32, Color::Rgb(30, 40, 70));
  auto& p = root.AddComponent<UI_Ble>();
  uib::Button(card, "ConnectBluetooth", UI_Language::ConnectBluetooth, uib::kBottom, {-170, 40}, {300, 80})
      .onClick.AddListener([&p] { p.OnToBluetooth(); });
  auto& close = uib::Button(card, "Close", UI_Language::Close, uib::kBottom, {170, 40}, {300, 80}, kToolColor);
  close.cancel = true;
  close.onClick.AddListener([&p] { p.OnClose(); });
}

void BuildBluetoothPage(GameObject& root) {
  MenuFrame f = BuildMenuFrame(root, UI_Language::BluetoothTitle, 1, "UI_Blutooth");
  auto& page = root.AddComponent<UI_Blutooth>();
  auto& exit = ToolButton(f, "Exit", UI_Language::Exit, kExitColor);
  exit.cancel = true;
  exit.onClick.AddListener([&page] { page.OnExit(); });
  // One button alone in the row keeps its own width, at the right.
  exit.gameObject().GetComponent<engine::LayoutElement>()->flexibleWidth = 0;
  exit.gameObject().GetComponent<engine::LayoutElement>()->preferredWidth = 220;
  auto* row = f.bar->GetComponent<engine::HorizontalLayoutGroup>();
  row->childForceExpandWidth = false;
  row->childAlignment = engine::ChildAlignment::MiddleRight;
  // The slot buttons sit in the column itself, so a hidden second slot gives its room back.
  auto slotButton = [&](const char* name, const char* arg) -> engine::Text* {
    auto& b = uib::Button(*f.column, name, UI_Language::ClickConnect, uib::kCenter, {0, 0}, {600, 120});
    auto& e = b.gameObject().AddComponent<engine::LayoutElement>();
    e.preferredHeight = 120;
    const std::string a = arg;
    b.onClick.AddListener([&page, a] { page.OnConnect(a); });
    return CaptionOf(b.gameObject());
  };
  page.device_1_name = slotButton("BtnDevice_1", "Device_1");
  AutoConnectOn(*page.device_1_name->gameObject().Parent()->GetComponent<engine::Button>());
  page.device_2_name = slotButton("BtnDevice_2", "Device_2");
  // The grid is not used on this page; the live data line takes its place.
  f.grid->SetActive(false);
  auto& dbg = uib::Label(*f.column, "debugLog", "", uib::kCenter, {0, 0}, {900, 50}, 24, Color::Rgb(90, 100, 120));
  dbg.gameObject().AddComponent<engine::LayoutElement>().preferredHeight = 50;
  page.debugLog = &dbg;
  page.p_UI_Scan = T(root, "BlutoothScan");
  page.p_UIG_ModeSlect = T(root, "UIG_ModeSlect");
}

void BuildScanList(GameObject& root) {
  root.AddComponent<engine::RectTransform>().Stretch();
  MenuFrame f = BuildMenuFrame(root, UI_Language::ScanTitle, 2, "Column", false);
  // Covers the page underneath, so its buttons cannot be reached through the list.
  if (GameObject* bg = root.Find("Background")) bg->GetComponent<engine::Image>()->raycastTarget = true;
  auto& scan = root.AddComponent<BlutoothScan>();
  auto& scanButton = ToolButton(f, "Scan", UI_Language::Scan, uib::Theme::Default().go);
  scanButton.onClick.AddListener([&scan] { scan.OnScanDevice(); });
  auto& close = ToolButton(f, "Close", UI_Language::Close, kExitColor);
  close.cancel = true;
  close.onClick.AddListener([&scan] { scan.OnExit(); });
  scan.Scan = CaptionOf(scanButton.gameObject());
  f.grid->name = "Buttons";
  if (auto* g = f.grid->GetComponent<engine::GridLayoutGroup>()) g->cellSize = {300, 90};
  auto& hint = uib::Label(*f.column, "Hint", UI_Language::ScanHint, uib::kCenter, {0, 0}, {900, 64}, 22,
                          Color::Rgb(60, 70, 90));
  hint.gameObject().AddComponent<engine::LayoutElement>().preferredHeight = 64;
  scan.status = &hint;
  // The slot's link trace, for a device that does not connect.
  auto& dbg = uib::Label(*f.column, "debugLog", "", uib::kCenter, {0, 0}, {900, 44}, 18, Color::Rgb(110, 120, 140));
  dbg.gameObject().AddComponent<engine::LayoutElement>().preferredHeight = 44;
  scan.debugLog = &dbg;
  scan.p_ButtonFun = T(root, "ButtonFun");
}

// Builds one entry for a device. The label child must be called Text, or CaptionOf would not find
// it. Neither its text nor the device of ButtonFun is set here, so whoever creates the entry has
// to supply them.
void BuildDeviceButton(GameObject& root) {
  root.AddComponent<engine::RectTransform>().SetFixed(uib::kCenter, {0, 0}, {300, 90});
  root.AddComponent<engine::Image>().color = kGameColor;
  auto& b = root.AddComponent<engine::Button>();
  GameObject& label = root.AddChild("Text");
  label.AddComponent<engine::RectTransform>().Stretch();
  auto& t = label.AddComponent<engine::Text>();
  t.color = Color{1, 1, 1, 1};
  t.fontSize = 30;
  auto& fun = root.AddComponent<ButtonFun>();
  b.onClick.AddListener([&fun] { fun.OnClick(); });
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  // These strings are the keys the builders pass to T, so a rename here needs the same change
  // there; a mismatch gives an empty template, and the menu then stays on its screen.
  registry.Register("UIG_ModeSlect", BuildModeSlect);
  registry.Register("UIG_HandGrip", BuildHandGrip);
  registry.Register("UIG_Stepper", BuildStepper);
  // The cadence area registers its own menu (with the score reader); this one stands in until it does.
  registry.Register("UIG_Cadence", BuildCadence);
  registry.Register("UIG_JumpJump", BuildJumpJump);
  registry.Register("UI_None", BuildNone);
  registry.Register("UI_SportSlect", BuildSportSlect);
  registry.Register("UIG_Lock", BuildLock);
  registry.Register("UI_Ble", BuildDevicePrompt);
  registry.Register("UI_Blutooth", BuildBluetoothPage);
  registry.Register("BlutoothScan", BuildScanList);
  registry.Register("ButtonFun", BuildDeviceButton);
  RegisterRoad(registry);
}

}  // namespace menus
