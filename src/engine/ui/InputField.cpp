#include "engine/ui/InputField.h"

#include "engine/GameObject.h"
#include "engine/Utf8.h"

namespace engine {
void InputField::Focus() {
  if (!interactable) return;
  focused_ = true;
  caret_ = text.size();
}

void InputField::EndEdit() {
  if (!focused_) return;
  focused_ = false;
  preedit.clear();
  onEndEdit.Invoke(text);
}

void InputField::SetText(const std::string& t) {
  text = t;
  if (caret_ > text.size()) caret_ = text.size();
}

bool InputField::Accepts(char32_t c, const std::string& sofar) const {
  const bool digit = c >= '0' && c <= '9';
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType) {
    case ContentType::IntegerNumber: return digit || (c == '-' && caret_ == 0 && sofar.find('-') == std::string::npos);
    case ContentType::DecimalNumber:
      return digit || (c == '-' && caret_ == 0 && sofar.find('-') == std::string::npos) ||
             (c == '.' && sofar.find('.') == std::string::npos);
    case ContentType::Pin: return digit;
    case ContentType::Alphanumeric: return digit || alpha;
    case ContentType::EmailAddress: return c < 0x80 && c != ' ';
    default: return true;
  }
}

void InputField::InsertText(const std::string& utf8) {
  if (!interactable) return;
  bool changed = false;
  for (size_t i = 0, len = 0; i < utf8.size(); i += len) {
    const char32_t c = Utf8DecodeAt(utf8, i, len);
    if (c == 0xFFFD && len == 1 && static_cast<unsigned char>(utf8[i]) >= 0x80) continue;  // malformed byte
    if (characterLimit > 0 && Utf8Length(text) >= static_cast<size_t>(characterLimit)) break;
    if (!Accepts(c, text)) continue;
    text.insert(caret_, utf8, i, len);
    caret_ += len;
    changed = true;
  }
  if (changed) onValueChanged.Invoke(text);
}

void InputField::HandleKey(const std::string& key) {
  if (!focused_) return;
  if (key == "BackSpace") {
    if (caret_ == 0) return;
    size_t start = caret_ - 1;
    while (start > 0 && Utf8IsContinuation(text[start])) --start;
    text.erase(start, caret_ - start);
    caret_ = start;
    onValueChanged.Invoke(text);
  } else if (key == "Delete") {
    if (caret_ >= text.size()) return;
    size_t end = caret_ + 1;
    while (end < text.size() && Utf8IsContinuation(text[end])) ++end;
    text.erase(caret_, end - caret_);
    onValueChanged.Invoke(text);
  } else if (key == "Left") {
    while (caret_ > 0 && Utf8IsContinuation(text[--caret_])) {}
  } else if (key == "Right") {
    if (caret_ < text.size()) {
      ++caret_;
      while (caret_ < text.size() && Utf8IsContinuation(text[caret_])) ++caret_;
    }
  } else if (key == "Home") {
    caret_ = 0;
  } else if (key == "End") {
    caret_ = text.size();
  } else if (key == "Return" || key == "KP_Enter" || key == "Escape" || key == "Tab") {
    EndEdit();
  }
}

std::string InputField::DisplayText() const {
  if (contentType != ContentType::Password && contentType != ContentType::Pin) return text;
  return std::string(Utf8Length(text), '*');
}

size_t InputField::CaretInDisplay() const {
  if (contentType != ContentType::Password && contentType != ContentType::Pin) return caret_;
  return Utf8Length(text.substr(0, caret_));
}

}  // namespace engine
