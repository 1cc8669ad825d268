#pragma once
// A short notice over the next screen saying that an upload failed and the play was kept to be sent later;
// it removes itself after a few seconds.
#include <string>

namespace engine {
class GameObject;
}

class UploadKeptNotice {
 public:
  static constexpr const char* kObjectName = "UploadKeptNotice";
  static constexpr double kSeconds = 4;
  static constexpr const char* kText = "网络不可用：本次成绩已保存，将在下次上传时发送\n"
                                       "Upload failed: your play is saved and will be sent later";
  // Places the notice under `parent` (nullptr: the top level).
  static engine::GameObject& Show(engine::GameObject* parent, engine::GameObject& anyObjectInScene);
};
