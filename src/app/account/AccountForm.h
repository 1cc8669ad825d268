#pragma once
// What the four account screens share: the column layout their templates use (16:9 and 4:3 alike), the length
// rules, the stored account and the password in the credential store, and the status line.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace engine {
class Scene;
}

namespace account {

// Marks a screen whose pictures must never be saved (it shows a user name and a password field).
class SecretScreen : public engine::Component {};

// The built-in account of the "builtInAccount" setting ("vkw37" unless set; "" switches it off): a user logged in
// under it is taken to have a hand grip.
inline constexpr const char* kDefaultBuiltInAccount = "vkw37";
std::string BuiltInAccount(engine::Scene& scene);
bool IsBuiltInAccount(engine::Scene& scene, const std::string& userName);

// Log-in, registration, deletion and the new password of a reset all need this many characters (not bytes).
inline constexpr size_t kMinLength = 5;
// A reset code is exactly this many characters.
inline constexpr size_t kCodeLength = 4;

// The user-name rule, then the password rule: the message of the first one broken, or "" when both hold.
std::string NameAndPasswordRefusal(const std::string& userName, const std::string& password);
bool LongEnough(const std::string& text, size_t chars);

// The password from the credential store ("" when none or none reachable).
std::string StoredPassword(engine::Scene& scene);
// Keeps "_id" and "userName" in the preferences and the password in the credential store. Returns "" or the
// words to show when the store refused (the password is then not remembered anywhere).
std::string RememberAccount(engine::Scene& scene, const std::string& id, const std::string& userName,
                            const std::string& password);
std::string RememberPassword(engine::Scene& scene, const std::string& password);
// Forgets the stored account: "_id", "userName", "email", the stored password and the device token.
void ForgetAccount(engine::Scene& scene);
// Logs out: forgets the account id, the stored password and the device token, and keeps the user name (for the
// next log-in), the e-mail address and everything about the plays (the records stay with the account).
void LogOut(engine::Scene& scene);

// The device token the backend handed this app at its last log-in, kept in the credential store beside the
// password and sent with the next log-ins, so strangers guessing the password do not keep this user out. ""
// when none is stored (or none reachable); a backend that gives none leaves the stored one as it was.
std::string StoredDeviceToken(engine::Scene& scene);
void RememberDeviceToken(engine::Scene& scene, const std::string& token);
void ForgetDeviceToken(engine::Scene& scene);
// The token in a log-in reply's text ("" when it carries none).
std::string DeviceTokenOf(const std::string& replyText);

// The registered template of that name, or an empty one that still carries the name for the switch's log line.
engine::Template TemplateOrNamed(engine::Scene& scene, const std::string& name);

// Screen pieces. The screen root gets a canvas, a background and a centred column that holds every row; secret
// marks it as a SecretScreen.
engine::GameObject& MakeScreen(engine::GameObject& root, engine::Color background, bool secret = true);
engine::GameObject& Column(engine::GameObject& screen, float width);
engine::Text& Title(engine::GameObject& column, const std::string& name);
// A caption on the left and an input on the right; the caption label is named labelName.
engine::InputField& FieldRow(engine::GameObject& column, const std::string& labelName, engine::Text*& label,
                             const std::string& inputName,
                             engine::InputField::ContentType type = engine::InputField::ContentType::Standard);
engine::GameObject& ButtonRow(engine::GameObject& column, const std::string& name);
engine::Button& RowButton(engine::GameObject& row, const std::string& name, engine::Color color);
engine::Text& CaptionOf(engine::Button& button);
engine::Text& StatusLine(engine::GameObject& column);

}  // namespace account
