#pragma once
// A short notice over the next screen saying what became of a play's upload: sent, kept on disk to be sent
// later (with why: no network, or the server did not accept it), not kept (the disk would not take it; the app
// keeps trying while it runs), or refused by the backend and set aside. It removes itself after a few seconds.
#include <string>

namespace engine {
class GameObject;
}

class UploadKeptNotice {
 public:
  static constexpr const char* kObjectName = "UploadKeptNotice";
  static constexpr double kSeconds = 4;
  // A screen whose lower part holds what the user came for (a chart) has an active object of this name: the
  // notice then sits in the free strip at its top right instead, for as long as that screen is shown.
  static constexpr const char* kTopPlaceName = "UploadNoticeAtTop";
  // Places the notice with `text` (one of the UI_Language upload texts) under `parent` (nullptr: the top level).
  static engine::GameObject& Show(engine::GameObject* parent, engine::GameObject& anyObjectInScene,
                                  const std::string& text);
};
