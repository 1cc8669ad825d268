#pragma once
// A one-line text entry: typed and IME-committed text, caret keys, content filters, password masking.
#include <string>

#include "engine/ui/Selectable.h"

namespace engine {

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };
  std::string text;
  std::string placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // in characters; 0 means none
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  bool IsFocused() const { return focused_; }
  void Focus();
  void EndEdit();  // unfocuses and reports onEndEdit once
  // Inserts at the caret what the content type allows, up to the limit.
  void InsertText(const std::string& utf8);
  void HandleKey(const std::string& key);
  void SetText(const std::string& t);  // replaces the text, no events
  // What is drawn: the text, or one '*' per character for passwords and PINs.
  std::string DisplayText() const;
  size_t Caret() const { return caret_; }  // byte offset into text
  size_t CaretInDisplay() const;           // byte offset into DisplayText()
  std::string preedit;                     // IME composition shown at the caret, not yet text

  void OnPointerDown() override { Focus(); }

 private:
  bool Accepts(char32_t c, const std::string& sofar) const;
  bool focused_ = false;
  size_t caret_ = 0;
};

}  // namespace engine
