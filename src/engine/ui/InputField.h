#pragma once
// A one-line text entry: typed and IME-committed text, a caret and a selection (by keys, click and drag),
// copy/cut/paste through the shell's clipboard, content filters, password masking. Positions and lengths count
// characters (UTF-8 code points), never bytes.
#include <string>
#include <vector>

#include "engine/Utf8.h"

#include "engine/ui/Selectable.h"
#include "engine/VisibleHash.h"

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
  // Return while editing: the form's "go" (log in, send). The edit ends first, so onEndEdit has run.
  Event<const std::string&> onSubmit;

  bool IsFocused() const { return focused_; }
  void Focus();    // starts editing with the caret at the end
  void EndEdit();  // unfocuses and reports onEndEdit once
  // Inserts at the caret what the content type allows, up to the limit, in place of the selection.
  void InsertText(const std::string& utf8);
  // An editing key: "Left", "Right", "Home", "End" (extending the selection with shift), "BackSpace",
  // "Delete", "Return" (submits), "Escape"/"Tab" (end the edit); with control: "A", "C", "X", "V".
  // Returns whether the key was used.
  bool HandleKey(const std::string& key, bool shift = false, bool control = false);
  void SetText(const std::string& t);  // replaces the text, no events

  // What is drawn: the text, or one '*' per character for passwords and PINs.
  std::string DisplayText() const;
  bool Masked() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }
  size_t Length() const;  // characters
  size_t Caret() const { return caret_; }          // characters before the caret
  size_t SelectionAnchor() const { return anchor_; }  // the other end of the selection; == Caret() when none
  bool HasSelection() const { return anchor_ != caret_; }
  size_t SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  std::string SelectedText() const;
  // Moves the caret to character `pos` (clamped); with extend the anchor stays, making a selection.
  void SetCaret(size_t pos, bool extend = false);
  void SelectAll();

  // Clipboard through the scene's shell. Masked fields never put their text on the clipboard.
  void Copy();
  void Cut();
  void Paste();  // the text arrives when the shell answers; nothing happens if the field is gone by then

  // Where the painter last drew the caret stops, so a click lands between the characters it sees: stop i is
  // the x (canvas units) of the caret before display character i; the last stop is after the text.
  struct DrawnText {
    std::vector<float> stops;
    float viewShift = 0;  // canvas units the text is slid left to keep the caret in view
  };
  mutable DrawnText drawn;
  // The caret position nearest to canvas x: from the drawn stops, or an even estimate before any paint.
  size_t CaretAtX(float canvasX) const;

  std::string preedit;  // IME composition shown at the caret, not yet text
  void HashVisible(VisibleHash& h) const override {
    Selectable::HashVisible(h);
    h << text << placeholder << contentType << preedit << focused_ << caret_ << anchor_;
  }

  void OnPointerDownAt(Vec2 canvasPoint, bool shift) override;
  void OnPointerDrag(Vec2 canvasPoint) override;
  // Return starts editing again a field that kept the focus after its edit ended.
  bool OnKey(const std::string& key, bool shift, bool control) override;
  bool TakesFocusOnClick() const override { return true; }
  void OnKeyboardFocus() override;
  void OnKeyboardBlur() override { EndEdit(); }

 private:
  bool Accepts(char32_t c, const std::string& sofar, size_t caretByte) const;
  bool DeleteSelection();  // true when there was one
  size_t ByteOf(size_t chars) const;
  bool focused_ = false;
  size_t caret_ = 0, anchor_ = 0;
};

}  // namespace engine
