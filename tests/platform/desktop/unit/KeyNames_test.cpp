/*
 * Checks the mapping from GDK key values to the engine's key names, with one table of named keys
 * and one list of keys that must give an empty string. Several key values may share a name: keypad
 * and main keys, left and right modifiers, lower and upper case.
 */
#include "platform/desktop/KeyNames.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace {

TEST(KeyNames, MapsToolkitKeysToEngineNames) {
  // Letters come out in upper case whatever the key value's case, and beyond ASCII as well: the
  // value for small Cyrillic ya gives the capital letter in UTF-8.
  const std::pair<unsigned, const char*> cases[] = {
      {GDK_KEY_Left, "Left"},        {GDK_KEY_KP_Right, "Right"},   {GDK_KEY_Up, "Up"},
      {GDK_KEY_Down, "Down"},        {GDK_KEY_space, "Space"},      {GDK_KEY_Return, "Return"},
      {GDK_KEY_KP_Enter, "Return"},  {GDK_KEY_BackSpace, "BackSpace"}, {GDK_KEY_Delete, "Delete"},
      {GDK_KEY_Escape, "Escape"},    {GDK_KEY_Tab, "Tab"},          {GDK_KEY_ISO_Left_Tab, "Tab"},
      {GDK_KEY_Home, "Home"},        {GDK_KEY_End, "End"},          {GDK_KEY_F11, "F11"},
      {GDK_KEY_w, "W"},              {GDK_KEY_W, "W"},              {GDK_KEY_a, "A"},
      {GDK_KEY_7, "7"},              {GDK_KEY_KP_3, "3"},           {GDK_KEY_period, "."},
      {GDK_KEY_minus, "-"},          {GDK_KEY_Cyrillic_ya, "Я"},
      {GDK_KEY_Shift_L, "Shift"},    {GDK_KEY_Shift_R, "Shift"},    {GDK_KEY_Control_L, "Control"},
      {GDK_KEY_Control_R, "Control"},
  };
  for (auto [keyval, name] : cases) EXPECT_EQ(platform::EngineKeyName(keyval), name) << gdk_keyval_name(keyval);
}

TEST(KeyNames, KeysWithoutANameGiveNothing) {
  // The casts give all list elements the type unsigned; a braced list of mixed types would not
  // compile in a range-based for.
  for (unsigned keyval : {unsigned(GDK_KEY_Alt_L), unsigned(GDK_KEY_Super_L), unsigned(GDK_KEY_AudioPlay), unsigned(GDK_KEY_VoidSymbol), 0u})
    EXPECT_EQ(platform::EngineKeyName(keyval), "") << keyval;
}

}  // namespace
