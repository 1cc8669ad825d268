#pragma once
// What TikTokGrip and DouYinGrip share: one key decoder per device slot, each key word turned into a key press
// in the page and counted (squeezes, videos moved on, likes, time), the exit button shown by OnReadExit, and
// the upload of the play on exit through the outbox, once.
#include <cstdint>
#include <string>

#include "app/video/DYKeyMode.h"
#include "wire/CloudRecords.h"
#include "engine/Component.h"
#include "engine/Template.h"

class BleDataMode_t;
class TT_VideoPlayer;
namespace engine {
class Text;
class Button;
class RectTransform;
}  // namespace engine

class VideoGrip : public engine::Component {
 public:
  engine::Template p_GmaeSlect;
  bool buttonExit = false;
  BleDataMode_t* dataMode = nullptr;
  BleDataMode_t* dataMode_2 = nullptr;
  DYKeyMode decoder_1;
  DYKeyMode decoder_2;
  TT_VideoPlayer* paly = nullptr;
  engine::Text* DyTime = nullptr;
  engine::Text* DySport = nullptr;
  engine::Text* DyPlay = nullptr;
  engine::Text* DyHart = nullptr;
  engine::Button* exitButton = nullptr;
  engine::Text* statusText = nullptr;
  // The band above the page: kept as tall as the band the web view leaves free.
  engine::RectTransform* band = nullptr;
  float dy_time = 0;
  int32_t dy_sport = 0;
  int32_t dy_play = 0;
  int32_t dy_hart = 0;

  void Awake() override;
  void Update() override;
  void OnMessage(const std::string& name) override;

  void CondrolDouyin_1(int data);
  void CondrolDouyin_2(int data);
  void OnExit();
  // The play so far as its upload record.
  CloudSportData Record();
  void OnReadExit();
  void onCloudCallBcak(const std::string& data);

  // "{h:D2}:{m:D2}:{s:D2}" of whole hours, minutes and seconds; hours take as many digits as they need.
  static std::string TimeText(float seconds);
  bool Listening() const { return listening_; }
  bool UploadPending() const { return uploadPending_; }
  // The one line the headless runner prints for this screen.
  std::string Summary() const;

 protected:
  // The keys for ".." and ".-" of this service.
  virtual const char* DoubleShortKey() const = 0;
  virtual const char* LikeKey() const = 0;
  virtual const char* GameWord() const = 0;
  // Registers the two receive functions (TikTok a second after start, DouYin at once).
  void RegisterListeners();

 private:
  void OnWord(const std::string& word);
  void Refresh();

  bool listening_ = false;
  bool uploadPending_ = false;
  bool leaving_ = false;
};
