#include "platform/desktop/KeyNames.h"

#include <gdk/gdk.h>

namespace platform {

std::string EngineKeyName(unsigned int keyval) {
  switch (keyval) {
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return "Left";
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return "Right";
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return "Up";
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return "Down";
    case GDK_KEY_space: case GDK_KEY_KP_Space: return "Space";
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return "Return";
    case GDK_KEY_BackSpace: return "BackSpace";
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return "Delete";
    case GDK_KEY_Escape: return "Escape";
    case GDK_KEY_Tab: case GDK_KEY_KP_Tab: case GDK_KEY_ISO_Left_Tab: return "Tab";
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return "Home";
    case GDK_KEY_End: case GDK_KEY_KP_End: return "End";
    // Held modifiers: the UI kit reads them for Shift+Tab, selection and the clipboard keys.
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return "Shift";
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return "Control";
    default: break;
  }
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
    return "F" + std::to_string(keyval - GDK_KEY_F1 + 1);
  }
  const gunichar c = gdk_keyval_to_unicode(gdk_keyval_to_upper(keyval));
  if (c == 0 || !g_unichar_isprint(c)) return {};
  char utf8[8] = {};
  const int n = g_unichar_to_utf8(c, utf8);
  return std::string(utf8, n);
}

}  // namespace platform
