#pragma once
// The end-of-game panel the games share: adds the play to the running sums when it opens, shows both, starts
// the same game again on a device gesture after a guard time, and on exit uploads the sums and returns to the
// mode selector once the backend has answered. A failed upload is kept in the outbox and sent later.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"

namespace engine {
class Text;
class Button;
}

class GameEndPanel : public engine::Component {
 public:
  engine::Text* SportCount = nullptr;
  engine::Text* SportTime = nullptr;
  engine::Text* GameScore = nullptr;
  engine::Text* SportCount_sum = nullptr;
  engine::Text* SportTime_sum = nullptr;
  engine::Text* GameScore_sum = nullptr;
  engine::Text* MovementNumber = nullptr;
  engine::Text* MovementTime = nullptr;
  engine::Text* GameAchievements = nullptr;
  engine::Text* TotalMovementNumber = nullptr;
  engine::Text* TotalMovementTime = nullptr;
  engine::Text* TotalGameAchievements = nullptr;
  engine::Text* Continue = nullptr;
  engine::Text* ExitGame = nullptr;
  // Shows what the upload is doing; set by the template.
  engine::Text* statusText = nullptr;
  engine::Button* continueButton = nullptr;
  engine::Button* exitButton = nullptr;

  engine::Template p_ModeSlect;
  int32_t dataLast = 0;
  float t = 0;

  void Awake() override;
  void Update() override;
  // The app quitting with the panel open: the sums not yet uploaded are kept in the outbox.
  void OnMessage(const std::string& name) override;

  void OnStartGame();
  void OnExit();
  void onCloudCallBcak(const std::string& data);

  float GuardTime() const { return guardTime_; }
  const char* ClassName() const { return className_; }
  // True from OnExit until the reply: restart and exit do nothing meanwhile.
  bool IsUploadPending() const { return uploadPending_; }
  // Client id of the play this panel handed to the outbox ("" before OnExit).
  const std::string& UploadId() const { return uploadId_; }

 protected:
  GameEndPanel(float guardTime, const char* className) : guardTime_(guardTime), className_(className) {}
  virtual const engine::Template& RestartTemplate() const = 0;
  virtual const char* RestartTemplateField() const = 0;

 private:
  void SetButtonsEnabled(bool on);
  // Says once in the log which template the panel was built without; the panel stays usable without it.
  void CheckTemplates();
  void SetStatus(const std::string& text);

  float guardTime_;
  const char* className_;
  bool uploadPending_ = false;
  bool leaving_ = false;
  bool checkedTemplates_ = false;
  std::string uploadId_;
};
