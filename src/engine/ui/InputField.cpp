/*
 * Edits one line of UTF-8 text held as bytes, while caret_ and anchor_ count code points; ByteOf
 * turns a position into a byte offset before text is cut or changed. Keys go through OnKey to
 * HandleKey, and new text, pasted text included, goes through InsertText, which asks Accepts about
 * each character. caret_ and anchor_ are equal when nothing is selected, so edits set both.
 * Editing runs from Focus to EndEdit; Paste checks the focus itself because InsertText does not.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/Utf8.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// Inner padding the painter leaves before the text, and the even character width assumed before any paint.
constexpr float kPaddingUnits = 12;
constexpr float kEstimatedAdvance = 0.42f * 0.55f;  // of the field's height
}  // namespace

size_t InputField::Length() const { return Utf8Length(text); }
size_t InputField::ByteOf(size_t chars) const { return Utf8ByteOffset(text, chars); }

void InputField::Focus() {
  if (!interactable) return;
  focused_ = true;
  caret_ = anchor_ = Length();
}

void InputField::OnKeyboardFocus() {
  // Arriving by Tab selects the whole entry, so typing replaces it.
  Focus();
  if (focused_) anchor_ = 0;
}

bool InputField::OnKey(const std::string& key, bool shift, bool control) {
  // The Return that starts an edit is used up here; passed on to HandleKey after Focus it would
  // submit at once.
  if (!focused_ && key == "Return" && !control) {
    Focus();
    return focused_;
  }
  return HandleKey(key, shift, control);
}

void InputField::EndEdit() {
  // Return ends the edit and losing the keyboard calls this again, so the check keeps onEndEdit to
  // one report per edit.
  if (!focused_) return;
  focused_ = false;
  preedit.clear();
  anchor_ = caret_;
  onEndEdit.Invoke(text);
}

void InputField::SetText(const std::string& t) {
  text = t;
  const size_t n = Length();
  caret_ = std::min(caret_, n);
  anchor_ = std::min(anchor_, n);
}

void InputField::SetCaret(size_t pos, bool extend) {
  caret_ = std::min(pos, Length());
  if (!extend) anchor_ = caret_;
}

void InputField::SelectAll() {
  anchor_ = 0;
  caret_ = Length();
}

std::string InputField::SelectedText() const {
  const size_t a = ByteOf(SelectionStart()), b = ByteOf(SelectionEnd());
  return text.substr(a, b - a);
}

bool InputField::DeleteSelection() {
  if (!HasSelection()) return false;
  const size_t start = SelectionStart();
  // Both byte offsets are taken before the erase. No event is raised here, so a caller that also
  // inserts reports one change.
  const size_t a = ByteOf(start), b = ByteOf(SelectionEnd());
  text.erase(a, b - a);
  caret_ = anchor_ = start;
  return true;
}

bool InputField::Accepts(char32_t c, const std::string& sofar, size_t caretByte) const {
  const bool digit = c >= '0' && c <= '9';
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0x20 || c == 0x7F) return false;
  const bool firstMinus = c == '-' && caretByte == 0 && sofar.find('-') == std::string::npos;
  switch (contentType) {
    case ContentType::IntegerNumber: return digit || firstMinus;
    case ContentType::DecimalNumber: return digit || firstMinus || (c == '.' && sofar.find('.') == std::string::npos);
    case ContentType::Pin: return digit;
    case ContentType::Alphanumeric: return digit || alpha;
    case ContentType::EmailAddress: return c < 0x80 && c != ' ';
    default: return true;
  }
}

void InputField::InsertText(const std::string& utf8) {
  if (!interactable) return;
  // Removing the selection counts as a change even if every new character is then refused.
  bool changed = DeleteSelection();
  size_t length = Length();
  size_t at = ByteOf(caret_);
  for (size_t i = 0, len = 0; i < utf8.size(); i += len) {
    const char32_t c = Utf8DecodeAt(utf8, i, len);
    // A real U+FFFD takes three bytes and is kept; only a one-byte result is dropped.
    if (c == 0xFFFD && len == 1 && static_cast<unsigned char>(utf8[i]) >= 0x80) continue;  // malformed byte
    // Refused characters use up no room: with a limit of 4 and "12" in an integer field, "a345"
    // skips a, adds 3 and 4 and stops at 5.
    if (characterLimit > 0 && length >= static_cast<size_t>(characterLimit)) break;
    if (!Accepts(c, text, at)) continue;
    text.insert(at, utf8, i, len);
    at += len;
    ++caret_;
    ++length;
    changed = true;
  }
  anchor_ = caret_;
  if (changed) onValueChanged.Invoke(text);
}

bool InputField::HandleKey(const std::string& key, bool shift, bool control) {
  if (!focused_) return false;
  const size_t n = Length();
  if (control) {
    if (key == "A") SelectAll();
    else if (key == "C") Copy();
    else if (key == "X") Cut();
    else if (key == "V") Paste();
    else return false;
    return true;
  }
  if (key == "BackSpace" || key == "Delete") {
    if (!DeleteSelection()) {
      const bool back = key == "BackSpace";
      if (back ? caret_ == 0 : caret_ >= n) return true;
      const size_t from = back ? caret_ - 1 : caret_;
      // Offsets of one whole character: BackSpace after "aé" has from = 1 and erases bytes 1 and
      // 2, leaving "a".
      const size_t a = ByteOf(from), b = ByteOf(from + 1);
      text.erase(a, b - a);
      caret_ = anchor_ = from;
    }
    onValueChanged.Invoke(text);
  } else if (key == "Left" || key == "Right") {
    const bool left = key == "Left";
    // Without shift, an arrow collapses the selection to its edge on that side instead of
    // stepping.
    if (HasSelection() && !shift) caret_ = left ? SelectionStart() : SelectionEnd();
    else if (left && caret_ > 0) --caret_;
    else if (!left && caret_ < n) ++caret_;
    if (!shift) anchor_ = caret_;
  } else if (key == "Home" || key == "End") {
    SetCaret(key == "Home" ? 0 : n, shift);
  } else if (key == "Return" || key == "KP_Enter") {
    // Copied first, since an onEndEdit handler may change text before onSubmit runs.
    const std::string submitted = text;
    EndEdit();
    onSubmit.Invoke(submitted);
  } else if (key == "Escape" || key == "Tab") {
    EndEdit();
    return key == "Escape";  // Tab goes on to move the focus
  } else {
    return key.size() == 1 || key == "Space";  // printable keys arrive again as text; ours while editing
  }
  return true;
}

void InputField::Copy() {
  if (Masked() || !HasSelection() || !gameObject().ActiveInHierarchy()) return;
  scene().shell().SetClipboardText(SelectedText());
}

void InputField::Cut() {
  if (Masked() || !HasSelection() || !interactable) return;
  Copy();
  DeleteSelection();
  onValueChanged.Invoke(text);
}

void InputField::Paste() {
  if (!interactable) return;
  WeakRef<InputField> self(this);
  scene().shell().RequestClipboardText([self](const std::string& clip) {
    InputField* f = self.Get();
    if (!f || f->IsDestroying() || !f->focused_) return;
    // A one-line field: line breaks and tabs become spaces (which the content type may then refuse).
    std::string line = clip;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    f->InsertText(line);
  });
}

size_t InputField::CaretAtX(float x) const {
  const size_t n = Length();
  // The stops are used only if their count fits the present length; after typing and before the
  // next paint it may not. Ties go to the earlier stop.
  if (drawn.stops.size() == n + 1) {
    size_t best = 0;
    for (size_t i = 1; i <= n; ++i)
      if (std::fabs(drawn.stops[i] - x) < std::fabs(drawn.stops[best] - x)) best = i;
    return best;
  }
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return n;
  const Rect r = rt->GetRect();
  const float advance = std::max(1.f, r.height * kEstimatedAdvance);
  // With height 40 the advance is 9.24, so a click 40 units from the left edge gives 28 / 9.24,
  // rounded to 3.
  const float at = std::round((x - r.x - kPaddingUnits) / advance);
  return at <= 0 ? 0 : std::min(n, static_cast<size_t>(at));
}

void InputField::OnPointerDownAt(Vec2 p, bool shift) {
  const bool wasFocused = focused_;
  if (!wasFocused) Focus();
  if (!focused_) return;
  // A Focus just made has put the anchor at the end, so shift extends only from an edit that was
  // already running.
  SetCaret(CaretAtX(p.x), shift && wasFocused);
}

void InputField::OnPointerDrag(Vec2 p) {
  if (focused_) SetCaret(CaretAtX(p.x), true);
}

std::string InputField::DisplayText() const {
  if (!Masked()) return text;
  return std::string(Length(), '*');
}

}  // namespace engine
