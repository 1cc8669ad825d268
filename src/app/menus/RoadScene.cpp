#include "app/menus/RoadScene.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "wire/CloudRecords.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/BleTestData.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_Enemy.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/device/BleMock.h"
#include "app/framework/Settings.h"
#include "app/device/DeviceLink.h"
#include "engine/Camera.h"
#include "app/menus/BlutoothScan.h"
#include "app/menus/ButtonFun.h"
#include "app/menus/MenuTemplates.h"
#include "app/menus/UIG_ModeSlect.h"
#include "app/menus/UIG_Stepper.h"
#include "app/menus/UI_Blutooth.h"
#include "app/menus/UI_None.h"
#include "app/menus/UI_SportSlect.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_SignIn.h"
#include "app/flow/UI_Agreement.h"
#include "app/flow/UI_Settings.h"
#include "app/flow/UI_Update.h"
#include "app/menus/UIG_GameMenu.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "app/records/ScorePanel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

namespace menus {
namespace {
// The first component of that type whose object is not on its way out (a switched-away screen lingers until
// the end of the frame).
template <class T>
T* Live(engine::Scene& s) {
  for (T* c : s.FindObjectsOfType<T>())
    if (!c->gameObject().IsDestroying()) return c;
  return nullptr;
}
template <class T>
size_t Count(engine::Scene& s) {
  size_t n = 0;
  for (T* c : s.FindObjectsOfType<T>()) n += !c->gameObject().IsDestroying();
  return n;
}
}  // namespace

std::string RoadTotals::Line() const {
  // One play of 90 seconds with 40 moves and 12 points reads: records today: 1 record, 40 moves,
  // 1.50 min exercise, 12 points.
  char buf[160];
  std::snprintf(buf, sizeof buf, "records today: %d %s, %lld moves, %.2f min exercise, %lld points", plays,
                plays == 1 ? "record" : "records", moves, static_cast<double>(seconds) / 60.0, points);
  return buf;
}

void RegisterRoad(engine::TemplateRegistry& registry) {
  registry.Register("road", [](engine::GameObject& root) { root.AddComponent<RoadDriver>(); });
}

void RoadDriver::Start() { StartRoutine(Drive()); }

void RoadDriver::Say(const std::string& line) { scene().shell().Report(line); }

// Reports the screen's name, and takes a picture only if the setting roadCaptures names a
// directory. Awaiting it holds the road until the picture is done, except for PW_GameMain, whose
// capture runs on its own.
engine::Routine RoadDriver::Show(std::string screen) {
  Say(screen);
  const auto* settings = scene().services().Get<Settings>();
  const std::string dir = settings ? settings->Get("roadCaptures") : "";
  if (dir.empty()) co_return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  char name[160];
  // The counter goes up before it is used, so the first picture is 01_UI_Agreement.png and the
  // names sort in the order of the road.
  std::snprintf(name, sizeof name, "%02d_%s.png", ++captures_, screen.c_str());
  const std::string path = (std::filesystem::path(dir) / name).string();
  // A game is worth a picture once it is under way, and the road plays on meanwhile.
  if (screen == "PW_GameMain") StartRoutine(Capture(path, 3.0));
  else co_await Capture(path, 0);
}

// Takes path by value, because a capture started with StartRoutine outlives the Show that made the
// string.
engine::Routine RoadDriver::Capture(std::string path, double after) {
  // A screen is laid out in its first frames.
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  if (after > 0) co_await engine::Wait(after);
  if (scene().shell().CaptureScreen(path)) scene().shell().Report("capture: " + path);
}

double RoadDriver::PlaySeconds() {
  const auto* settings = scene().services().Get<Settings>();
  return settings ? settings->GetNumber("roadPlaySeconds", kPlaySeconds) : kPlaySeconds;
}

// Sets finished_ as well as failed_, so a stop and a full run differ by failed_ alone. It does not
// end the calling coroutine, hence the co_return in front of the calls in Drive.
void RoadDriver::Fail(const std::string& why) {
  failed_ = true;
  finished_ = true;
  Say("road stopped: " + why);
  scene().shell().Quit();
}

// Waits until done holds or the limit has passed. done is asked once more afterwards, so ok tells
// whether the condition holds, not whether time ran out. The caller has to await this, as done and
// ok refer to its locals.
engine::Routine RoadDriver::WaitFor(std::function<bool()> done, double limit, bool* ok) {
  const double deadline = time().time + limit;
  std::function<bool()> doneOrLate = [&] { return done() || time().time > deadline; };
  co_await engine::WaitUntil(doneOrLate);
  *ok = done();
}

// Presses the middle of target with injected pointer events. ok becomes true once they are sent;
// it does not say that a button reacted, so Drive waits for the effect afterwards. A null target,
// one being destroyed or one outside a canvas leaves ok false.
engine::Routine RoadDriver::Tap(engine::GameObject* target, bool* ok) {
  *ok = false;
  if (!target) co_return;
  // Two frames so that the layout groups have placed the screen.
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  if (target->IsDestroying()) co_return;
  const auto* rt = target->GetComponent<engine::RectTransform>();
  const auto* canvas = target->GetComponentInParent<engine::Canvas>();
  if (!rt || !canvas) co_return;
  const engine::Vec2 c = rt->GetRect().Center();
  const float k = canvas->ScaleFactor();
  // The rect is in canvas units with y upwards, the pointer in pixels with y downwards. A centre
  // of (400, 300) at scale 1.5 on a screen 900 high gives x 600 and y 900 - 450 = 450.
  const float x = c.x * k, y = static_cast<float>(scene().ScreenHeight()) - c.y * k;
  scene().InjectPointer({engine::PointerEvent::Type::Move, x, y, 0});
  scene().InjectPointer({engine::PointerEvent::Type::Down, x, y, 0});
  co_await engine::NextFrame();
  scene().InjectPointer({engine::PointerEvent::Type::Up, x, y, 0});
  co_await engine::NextFrame();
  *ok = true;
}

engine::Routine RoadDriver::Key(std::string key) {
  scene().InjectKey({key, true});
  co_await engine::NextFrame();
  scene().InjectKey({key, false});
  co_await engine::NextFrame();
}

// The tap comes first so that the field has the focus when the text is injected. ok is true only
// if the field then holds exactly that text, so input it cut or changed counts as a failure.
engine::Routine RoadDriver::Type(engine::InputField* field, std::string text, bool* ok) {
  *ok = false;
  if (!field) co_return;
  co_await Tap(&field->gameObject(), ok);
  if (!*ok) co_return;
  scene().InjectText(text);
  co_await engine::NextFrame();
  *ok = field->text == text;
}

engine::Routine RoadDriver::ReadToday(bool* ok) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Goes back to the start of the local day. With tm_isdst at -1 mktime works out daylight saving
  // for midnight itself, which may differ from now.
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  const std::int64_t midnight = static_cast<std::int64_t>(std::mktime(&local)) * 1000;
  CloudGetData q;
  q.userid = scene().prefs().GetString("_id", "");
  q.sportType = "Stepper";
  q.timeRange = "week";
  q.startTime = midnight;
  // The end lies 60000 ms, one minute, past now, so a record stamped slightly ahead of this clock
  // still falls in the range.
  q.endTime = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() + 60000;
  std::string reply;
  co_await CloudFunRequest::CallCloudFunction(CloudFunUrl::gameGetSportData(scene()), q.ToText(),
                                              [&](const std::string& d) { reply = d; });
  *ok = false;
  // reply stays empty if the callback was not called. totals_ is cleared only further down, so a
  // failed query leaves the earlier sums as they were.
  if (reply.empty() || CloudFunRequest::IsFailure(reply)) co_return;
  auto back = CloudFunRequest::ParseReply<CloudSportDataBack>(reply, log());
  if (!back) co_return;
  totals_ = {};
  for (const auto& r : back->data) {
    ++totals_.plays;
    totals_.moves += r.sportData;
    totals_.seconds += r.sportTime;
    totals_.points += r.gameData;
  }
  *ok = true;
}

// Steers the plane frame by frame until the game is gone or its end panel is up, so each play
// needs a new call. Without a simulated device it returns at once and the game runs on unsteered.
engine::Routine RoadDriver::Play() {
  engine::Scene& s = scene();
  DeviceLink* link = DeviceLink::Find(s);
  BleMock* mock = link ? link->mock : nullptr;
  if (!mock) co_return;
  constexpr double kSwing = 2.5;     // world units to each side of the centre
  constexpr double kSwingTime = 0.5;  // seconds per side
  double side = 1, centre = 0;
  double nextSwing = time().time + kSwingTime;
  while (Live<PW_GameMain>(s) && !Live<PWUI_GameEnd>(s)) {
    co_await engine::NextFrame();
    auto* plane = Live<PW_Plane>(s);
    engine::Camera* cam = s.MainCamera();
    if (!plane || !cam) continue;
    if (time().time >= nextSwing) {
      side = -side;
      nextSwing = time().time + kSwingTime;
    }
    const double hw = cam->HalfWidth();
    const double py = plane->transform().Position().y;
    // The centre whose whole swing keeps clear of the enemies coming down close above the plane.
    double best = centre, bestCost = 1e18;
    // With a half width of 5 the centre may lie from -2 to 2, tried in steps of 0.25. Below a half
    // width of 3 the loop does not run and the old centre is kept.
    for (double c = -(hw - kSwing - 0.5); c <= hw - kSwing - 0.5; c += 0.25) {
      // A small price on moving, 0.1 for two units, so among equally clear places the nearest
      // wins.
      double cost = 0.05 * std::abs(c - centre);
      for (auto* e : s.FindObjectsOfType<PW_Enemy>()) {
        const auto q = e->transform().Position();
        const double above = q.y - py;
        if (above < -1 || above > 6) continue;
        const double ahead = std::clamp(above / 2, 0.0, 1.0);
        // An enemy counts twice: where it is and where x_speed takes it. At 1 above the plane half
        // of x_speed is added, from 2 upwards all of it, level with the plane or below it none.
        for (double x : {static_cast<double>(q.x), e->x + e->x_speed * ahead}) {
          // Only the distance beyond the swing matters. For centre 0 and an enemy at x 3 the gap
          // is 0.5, and at 2 above the plane this adds 0.5 * 5 = 2.5. Lower enemies weigh more.
          const double gap = std::max(0.0, std::abs(c - x) - kSwing);
          if (gap < 1.0) cost += (1.0 - gap) * (7 - above);
        }
      }
      if (cost < bestCost) {
        bestCost = cost;
        best = c;
      }
    }
    centre = best;
    // The pointer is the simulated device's input once it has pressed the start-up screens, so the swing goes
    // through it as well as to the device.
    const double at = std::clamp((centre + side * kSwing) / hw, -1.0, 1.0);
    // Half width 5, centre 1 and side 1 give at = 3.5 / 5 = 0.7, which is pixel 0.85 * 1280 = 1088
    // on a screen 1280 wide.
    const float px = static_cast<float>((at + 1) / 2 * s.ScreenWidth());
    s.InjectPointer({engine::PointerEvent::Type::Move, px, static_cast<float>(s.ScreenHeight()) / 2, 0});
    mock->SetUserPosition(BleMock::StepperReadingAt(*this, static_cast<float>(at)));
  }
}

engine::Routine RoadDriver::Drive() {
  engine::Scene& s = scene();
  auto& reg = s.templates();
  bool ok = false;

  // Start-up: the app's first scene, driven as a user would, by pointer and typed text.
  if (!reg.Has("start")) co_return Fail("the start-up flow is not in this build");
  s.Instantiate("start");
  co_await WaitFor([&] { return Live<UI_Agreement>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("the start-up flow did not open UI_Agreement");
  co_await Show("UI_Agreement");
  // The agreement's text, read and closed from the keyboard: Tab stays inside the popup, Escape closes it.
  co_await Tap(Live<UI_Agreement>(s)->gameObject().FindDeep("UserAgreementButton"), &ok);
  if (!ok || !Live<UI_Doc>(s)) co_return Fail("UI_Agreement did not open the agreement's text");
  co_await Show("UI_UserAgreementDoc");
  for (int i = 0; i < 3; ++i) {
    co_await Key("Tab");
    const engine::Selectable* f = s.ui().KeyboardFocus();
    if (!f || !f->transform().IsChildOf(Live<UI_Doc>(s)->transform()))
      co_return Fail("Tab left the agreement's text popup for " + (f ? f->gameObject().name : std::string("nothing")));
  }
  co_await Key("Escape");
  if (Live<UI_Doc>(s)) co_return Fail("Escape did not close the agreement's text");
  Say("UI_UserAgreementDoc: Tab stays inside, Escape closes");
  co_await Tap(Live<UI_Agreement>(s)->gameObject().FindDeep("AgreeButton"), &ok);
  if (!ok) co_return Fail("UI_Agreement has no agree button to press");
  // The update screen may be gone again within a frame or two once the manifest is in: remember what it read.
  std::optional<CloudVersion> manifest;
  bool sawUpdate = false;
  co_await WaitFor(
      [&] {
        for (auto* u : s.FindObjectsOfType<UI_Update>()) {
          sawUpdate = true;
          if (u->backData) manifest = u->backData;
        }
        return Live<UI_SignIn>(s) != nullptr || Live<UI_LogIn>(s) != nullptr;
      },
      kStepLimit, &ok);
  if (!sawUpdate && s.prefs().GetString("UserAgreement") != "agree")
    co_return Fail("UI_Agreement did not take the agreement");
  Say(std::string("UI_Update: ") +
      (manifest ? "manifest version " + manifest->version + ", no upgrade offered" : "no manifest, going on"));
  if (!ok) co_return Fail("the update screen did not go on to registration");
  auto* signIn = Live<UI_SignIn>(s);
  if (!signIn) co_return Fail("the update screen opened the log-in screen for a new user");
  co_await Show("UI_SignIn");
  co_await Type(signIn->userNameInput, userName, &ok);
  if (ok) co_await Type(signIn->passwordInput, password, &ok);
  if (!ok) co_return Fail("UI_SignIn did not take the typed name and password");
  co_await Tap(signIn->signInButton ? &signIn->signInButton->gameObject() : nullptr, &ok);
  if (!ok) co_return Fail("UI_SignIn has no registration button to press");
  co_await WaitFor(
      [&] {
        auto* live = Live<UI_SignIn>(s);
        if (!s.prefs().GetString("_id").empty()) return true;
        // An answer that refused or failed shows its words and gives the button back.
        return live && live->signInButton && live->signInButton->interactable && live->debugLog &&
               !live->debugLog->text.empty();
      },
      kStepLimit, &ok);
  if (s.prefs().GetString("_id").empty()) {
    auto* live = Live<UI_SignIn>(s);
    const std::string words = live && live->debugLog ? live->debugLog->text : "";
    co_return Fail("the backend did not make the account '" + userName + "'" + (words.empty() ? "" : ": " + words));
  }
  Say("account: " + s.prefs().GetString("userName"));

  // After registration the sport selection; its Bluetooth button opens the Bluetooth page.
  co_await WaitFor([&] { return Live<UI_SportSlect>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("registration did not go on to UI_SportSlect");
  co_await Show("UI_SportSlect");
  co_await Tap(Live<UI_SportSlect>(s)->gameObject().FindDeep("ConnectBluetooth"), &ok);
  if (!ok) co_return Fail("UI_SportSlect has no Bluetooth button to press");
  co_await WaitFor([&] { return Live<UI_Blutooth>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("UI_Blutooth did not open");
  co_await Show("UI_Blutooth");
  co_await Tap(Live<UI_Blutooth>(s)->gameObject().FindDeep("BtnDevice_1"), &ok);
  if (!ok) co_return Fail("UI_Blutooth has no button for device 1");
  co_await WaitFor([&] { return Live<BlutoothScan>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("the scan list did not open");
  co_await Show("BlutoothScan");
  ButtonFun* pick = nullptr;
  co_await WaitFor(
      [&] {
        for (auto* b : s.FindObjectsOfType<ButtonFun>())
          if (b->device->name.find("Vormek") != std::string::npos) pick = b;
        return pick != nullptr;
      },
      kStepLimit, &ok);
  if (!ok) co_return Fail("no device was found by the scan");
  Say("ButtonFun: " + pick->device->name + " (" + pick->device->address + ")");
  co_await Tap(&pick->gameObject(), &ok);
  if (!ok) co_return Fail("the scan list's device button cannot be pressed");
  co_await WaitFor([&] { return Live<BlutoothScan>(s) == nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("slot 1 did not connect with a known mode");
  Say("gameMode: " + s.prefs().GetString("gameMode", ""));

  co_await Tap(Live<UI_Blutooth>(s)->gameObject().FindDeep("Exit"), &ok);
  if (!ok) co_return Fail("UI_Blutooth has no exit button");
  co_await WaitFor([&] { return Live<UIG_Stepper>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("the mode selector did not open the stepper menu");
  co_await Show("UIG_ModeSlect");
  co_await Show("UIG_Stepper");

  // Settings and back leave one live menu, and the game opened next is the screen on top.
  co_await Tap(Live<UIG_Stepper>(s)->gameObject().FindDeep("Settings"), &ok);
  co_await WaitFor([&] { return Live<UI_Settings>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("the stepper menu's settings button did not open the settings");
  co_await Show("UI_Settings");
  co_await Tap(Live<UI_Settings>(s)->gameObject().FindDeep("BackButton"), &ok);
  co_await WaitFor([&] { return Live<UIG_Stepper>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("the settings' back button did not return to the menu");
  if (Count<UIG_GameMenu>(s) != 1) co_return Fail("after settings and back " + std::to_string(Count<UIG_GameMenu>(s)) + " menus are alive");
  Say("UI_Settings: back to one menu");

  co_await Tap(Live<UIG_Stepper>(s)->gameObject().FindDeep("Game_PlaneWar"), &ok);
  if (!ok) co_return Fail("the stepper menu has no Plane War tile to press");
  // A rammed plane ends a play early; like a user, the road plays again from the end panel until a minute of
  // exercise is in the sums, and uploads them all on exit.
  for (int play = 1;; ++play) {
    co_await WaitFor([&] { return Live<PW_GameMain>(s) != nullptr; }, kStepLimit, &ok);
    if (!ok) co_return Fail("Plane War did not start");
    if (Count<UIG_GameMenu>(s) != 0) co_return Fail("a menu is still alive over or under Plane War");
    co_await Show("PW_GameMain");
    StartRoutine(Play());
    co_await WaitFor([&] { return Live<PWUI_GameEnd>(s) != nullptr; }, kGameLimit, &ok);
    if (!ok) co_return Fail("Plane War did not come to its end panel");
    co_await Show("PWUI_GameEnd");
    if (PW_Score::SportTime_sum >= PlaySeconds() || play >= kMaxPlays) break;
    auto* panel = Live<PWUI_GameEnd>(s);
    co_await engine::Wait(panel->GuardTime() + 0.1);
    if (auto* again = Live<PWUI_GameEnd>(s)) co_await Tap(again->gameObject().FindDeep("ContinueButton"), &ok);
    if (!ok) co_return Fail("the end panel has no continue button to press");
  }
  co_await Tap(Live<PWUI_GameEnd>(s)->gameObject().FindDeep("ExitButton"), &ok);
  if (!ok) co_return Fail("the end panel has no exit button to press");
  co_await WaitFor([&] { return Live<UIG_Stepper>(s) != nullptr; }, kStepLimit, &ok);
  if (!ok) co_return Fail("the end panel did not return to the menu after the upload");
  co_await Show("UIG_ModeSlect");
  co_await Show("UIG_Stepper");

  UIG_Stepper* menu = Live<UIG_Stepper>(s);
  if (reg.Has(kRecords)) {
    co_await Tap(menu->gameObject().FindDeep("Achievements"), &ok);
    if (!ok) co_return Fail("the stepper menu has no records button to press");
    co_await Show(kRecords);
    // The panel's own figures for the week that holds today, once its query has been answered.
    co_await WaitFor(
        [&] {
          auto* panel = Live<ScorePanel>(s);
          return panel && panel->Status().empty() && !panel->SumText("sportTime").empty();
        },
        kStepLimit, &ok);
    if (auto* panel = Live<ScorePanel>(s); ok && panel)
      Say(std::string(kRecords) + " this week: " + panel->SumText("sportTime") + ", " +
          panel->SumText("sportData") + ", " + panel->SumText("gameData"));
    else
      Say(std::string(kRecords) + ": the panel showed no records (" + (panel ? panel->Status() : "gone") + ")");
  } else {
    Say(std::string(kRecords) + ": not available, today's records read directly");
  }
  // Escape closes the records and leaves the menu.
  if (Live<ScorePanel>(s)) {
    co_await Key("Escape");
    if (Live<ScorePanel>(s) || !Live<UIG_Stepper>(s)) co_return Fail("Escape did not close the records");
    Say(std::string(kRecords) + ": Escape closes");
  }
  co_await ReadToday(&ok);
  if (!ok) co_return Fail("the backend did not answer the records query");
  Say(totals_.Line());
  finished_ = true;
  s.shell().Quit();
}

}  // namespace menus
