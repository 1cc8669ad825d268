#include "engine/ui/InputField.h"

#include "engine/GameObject.h"

namespace engine {
namespace {
// Decodes one code point at i; malformed bytes count as one replacement character each.
char32_t DecodeAt(const std::string& s, size_t i, size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb >> 6) != 2) {
      len = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  len = n;
  return c;
}
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) >> 6) == 2; }
}  // namespace

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0, len = 0; i < s.size(); i += len, ++n) DecodeAt(s, i, len);
  return n;
}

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
    const char32_t c = DecodeAt(utf8, i, len);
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
    while (start > 0 && IsContinuation(text[start])) --start;
    text.erase(start, caret_ - start);
    caret_ = start;
    onValueChanged.Invoke(text);
  } else if (key == "Delete") {
    if (caret_ >= text.size()) return;
    size_t end = caret_ + 1;
    while (end < text.size() && IsContinuation(text[end])) ++end;
    text.erase(caret_, end - caret_);
    onValueChanged.Invoke(text);
  } else if (key == "Left") {
    while (caret_ > 0 && IsContinuation(text[--caret_])) {}
  } else if (key == "Right") {
    if (caret_ < text.size()) {
      ++caret_;
      while (caret_ < text.size() && IsContinuation(text[caret_])) ++caret_;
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
