#pragma once
// Link check: probes a web address with one GET as a desktop browser would and reports "ok", "fail" or
// "timeout" within a limit of frame time; keeps a stopwatch of the checks for the log.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

class WebTest : public engine::Component {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/91.0.4472.124 "
      "Safari/537.36";
  static constexpr int kMaxRedirects = 5;

  // While true the stopwatch runs.
  bool countFlag = false;
  // Never reset, so across several checks it adds up their durations.
  float time_c = 0;

  // The check as a routine for the caller to start; outFun receives exactly one word. It starts the stopwatch
  // but leaves stopping it to OnCheck.
  engine::Routine CheckLink(std::string url, std::function<void(const std::string&)> outFun, float timeout);
  // A result sink that logs the word and the stopwatch, then stops it.
  void OnCheck(const std::string& data);
  void Update() override;

  // A float as its shortest text that reads back the same ("0.5", "1.25", "3").
  static std::string FloatText(float value);
};
