#pragma once
// The agreement screen, the app's first: the user agreement and the privacy policy to read, accept or decline.
// A returning user who accepted before goes straight on to the update screen.
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"

class UI_Agreement : public engine::Component {
 public:
  engine::Template p_Update;
  engine::Template p_Agreement;
  engine::Template p_Privacy;
  // Labels that follow the language picked on this screen.
  engine::Text* title = nullptr;
  engine::Text* intro = nullptr;
  engine::Text* agreeCaption = nullptr;
  engine::Text* disagreeCaption = nullptr;
  engine::Text* agreementCaption = nullptr;
  engine::Text* privacyCaption = nullptr;

  void Awake() override;
  void Update() override;
  void OnAgree();
  void OnDisagree();
  void OnUserAgreement();
  void OnPrivacy();
};

// Controller of a document panel laid over the agreement screen.
class UI_Doc : public engine::Component {
 public:
  engine::Text* title = nullptr;
  engine::Text* body = nullptr;
  engine::Text* closeCaption = nullptr;
  // Which document: 0 the user agreement, 1 the privacy policy.
  int document = 0;
  void Update() override;
  void OnExit();
};

// The language drop-down of the start-up and settings screens: it shows the language in force and applies and
// stores a choice ("LanguageSlect"), without switching anything when it is created.
engine::Dropdown& MakeLanguagePicker(engine::GameObject& parent, engine::Vec2 anchor, engine::Vec2 pos,
                                     engine::Vec2 size);
