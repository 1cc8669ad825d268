#include "app/video/VideoGrip.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "wire/CloudRecords.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PlayRecorder.h"
#include "app/framework/score/PlayUpload.h"
#include "app/language/UI_Language.h"
#include "app/protocol/BleDataMode_t.h"
#include "app/video/TT_VideoPlayer.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/WeakRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace {
int32_t WholeSeconds(float v) {
  // Written as a negation so that NaN ends here too, along with zero and negative values.
  if (!(v > 0)) return 0;
  // As a float the limit rounds up to 2147483648, so anything that would overflow the cast below
  // is capped first.
  if (v >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(v));
}
void SetText(engine::Text* t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

// Fractions are dropped: 3725.8 gives "01:02:05". Negative, infinite and NaN values show as zero.
std::string VideoGrip::TimeText(float seconds) {
  const int64_t total = seconds > 0 && std::isfinite(seconds) ? static_cast<int64_t>(seconds) : 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return buf;
}

void VideoGrip::Awake() {
  PlayRecorder::Ensure(scene()).BeginRun(true);
  dataMode = GameSlots::DataMode(scene(), 1);
  dataMode_2 = GameSlots::DataMode(scene(), 2);
  // Opened without its menu (the runner, a shortcut): the words the menu would have set.
  if (PW_Score::gameType.empty()) PW_Score::gameType = GameWord();
  if (PW_Score::sportType.empty()) PW_Score::sportType = "HandGrip";
  if (engine::GameObject* p = gameObject().Find("VileoPlay")) paly = p->GetComponent<TT_VideoPlayer>();
  if (!paly) log().Error(std::string(GameWord()) + ": no player on the child VileoPlay; keys go nowhere");
  if (engine::GameObject* b = gameObject().Find("ButtonExit")) b->SetActive(false);
  scene().shell().SetKeepScreenOn(true);
  Refresh();
}

void VideoGrip::RegisterListeners() {
  // Listeners tied to this screen: once it is destroyed, a value never reaches it.
  if (dataMode) dataMode->SetReceiveFun(*this, [this](int32_t v) { CondrolDouyin_1(v); });
  if (dataMode_2) dataMode_2->SetReceiveFun(*this, [this](int32_t v) { CondrolDouyin_2(v); });
  listening_ = true;
}

// Each slot has its own decoder, so values arriving interleaved from two devices cannot mix into
// one word.
void VideoGrip::CondrolDouyin_1(int data) { OnWord(decoder_1.CondrolDouyin(data)); }
void VideoGrip::CondrolDouyin_2(int data) { OnWord(decoder_2.CondrolDouyin(data)); }

// Each symbol in a word is one squeeze, so two-symbol words add 2 to dy_sport. Any other word,
// including an empty one, changes nothing.
void VideoGrip::OnWord(const std::string& word) {
  // The key goes out before the counters change.
  auto send = [this](const char* key) {
    // Without a player the key is dropped, but the counters still move.
    if (paly) paly->OnSendKeyPress(key);
  };
  if (word == ".") {
    send("ArrowDown");
    dy_sport += 1;
    dy_play += 1;
  } else if (word == "-") {
    send("ArrowUp");
    dy_sport += 1;
    // Moving back never takes the count below zero: a "-" at the very start leaves dy_play at 0
    // and dy_sport at 1.
    if (dy_play > 0) dy_play -= 1;
  } else if (word == "..") {
    send(DoubleShortKey());
    dy_sport += 2;
  } else if (word == ".-") {
    send(LikeKey());
    dy_sport += 2;
    dy_hart += 1;
  }
}

void VideoGrip::Update() {
  dy_time += time().deltaTime;
  PlayRecorder::Reading r;
  r.moves = dy_sport, r.score = dy_play, r.heartRate = GameSlots::HeartRate(scene());
  PlayRecorder::Ensure(scene()).Feed(time().deltaTime, r);
  if (band) {
    const auto* canvas = gameObject().GetComponent<engine::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1.f;
    if (scale > 0) band->sizeDelta.y = static_cast<float>(TT_VideoPlayer::TopBand(scene().ScreenWidth(), scene().ScreenHeight())) / scale;
  }
  Refresh();
}

void VideoGrip::Refresh() {
  SetText(DyTime, TimeText(dy_time));
  SetText(DySport, std::to_string(dy_sport));
  SetText(DyPlay, std::to_string(dy_play));
  SetText(DyHart, std::to_string(dy_hart));
}

void VideoGrip::OnReadExit() {
  if (engine::GameObject* b = gameObject().Find("ButtonExit")) b->SetActive(!buttonExit);
  buttonExit = !buttonExit;
  log().Info("OnReadExit");
}

CloudSportData VideoGrip::Record() {
  CloudSportData record;
  record.sportTime = WholeSeconds(dy_time);
  record.gameData = dy_play;
  record.sportData = dy_sport;
  record.userid = scene().prefs().GetString("_id", "");
  record.sportType = PW_Score::sportType;
  record.gameType = PW_Score::gameType;
  return record;
}

void VideoGrip::OnExit() {
  log().Info("OnExit");
  // One play, one record: a second press while the first upload runs does nothing.
  if (uploadPending_ || leaving_) return;
  const CloudSportData record = Record();
  uploadPending_ = true;
  if (exitButton) exitButton->interactable = false;
  SetText(statusText, UI_Language::Uploading);
  engine::WeakRef<VideoGrip> self(this);
  score::UploadPlay(*this, record, [self](const std::string& reply, score::UploadOutcome) {
    if (auto* s = self.Get()) s->onCloudCallBcak(reply);
  });
}

void VideoGrip::onCloudCallBcak(const std::string& data) {
  // Listening ends first, so no further value is counted towards the finished play.
  if (dataMode) dataMode->receiveFun.Clear();
  if (dataMode_2) dataMode_2->receiveFun.Clear();
  listening_ = false;
  log().Info("onCloudCallBcak:" + data);
  PW_Score::InitAll();
  uploadPending_ = false;
  if (!p_GmaeSlect) {
    // Nowhere to go back to (a screen opened on its own): it stays, and counts from zero for the next record.
    log().Warning(std::string(GameWord()) + ": no game selection screen to return to");
    dy_time = 0;
    dy_sport = dy_play = dy_hart = 0;
    SetText(statusText, "");
    if (exitButton) exitButton->interactable = true;
    RegisterListeners();
    return;
  }
  // The pending flag is already cleared here, so this one keeps OnExit from starting another
  // upload during the switch.
  leaving_ = true;
  Prefab_Manage::SwitchObject(&gameObject(), p_GmaeSlect);
}

// After one "." and one ".-" on TikTok it reads: squeezes 3, videos 1, likes 1, keys injected 2
// (ArrowDown 1, L 1). Keys are listed in the map's alphabetical order.
std::string VideoGrip::Summary() const {
  std::string keys;
  int total = 0;
  if (paly) {
    total = paly->KeysSentTotal();
    for (const auto& [k, n] : paly->KeysSent()) keys += (keys.empty() ? "" : ", ") + k + " " + std::to_string(n);
  }
  return std::string(GameWord()) + ": squeezes " + std::to_string(dy_sport) + ", videos " + std::to_string(dy_play) +
         ", likes " + std::to_string(dy_hart) + ", time " + TimeText(dy_time) + ", keys injected " +
         std::to_string(total) + (keys.empty() ? "" : " (" + keys + ")") +
         (paly ? ", page " + paly->LoadedUrl() : "");
}

void VideoGrip::OnMessage(const std::string& name) {
  if (name == "OnRunEnd") scene().shell().Report(Summary());
  if (name == score::kQuitMessage && !uploadPending_ && !leaving_) {
    leaving_ = true;
    const CloudSportData record = Record();
    score::KeepOnQuit(*this, record, PlayTally{record.sportData, 0, 0}, "VideoGrip");
  }
}
