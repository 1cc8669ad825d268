/*
 * Checks how a key name becomes JavaScript that presses the key in a page. KeyCodeMap gives a code
 * text and a number for a name, KeyScript puts the three into a fixed script, and EscapeForJs
 * keeps a name from breaking out of its quotes. The last test covers a separate piece of player
 * arithmetic, the height of the top band.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/video/KeyCodeMap.h"
#include "app/video/TT_VideoPlayer.h"

namespace {

TEST(KeyCodeMap, HasTheNinetyThreeRowsOfTheBrowserConventions) {
  const auto& m = KeyCodeMap::map();
  EXPECT_EQ(m.size(), 93u);
  // A sample with rows where name and code differ. Shift, Control and Alt give the left-hand key,
  // and "0" and "Numpad0" are separate keys with numbers 48 and 96.
  const std::vector<std::tuple<std::string, std::string, int>> rows{
      {"A", "KeyA", 65},          {"Z", "KeyZ", 90},           {"M", "KeyM", 77},
      {"L", "KeyL", 76},          {"0", "Digit0", 48},         {"9", "Digit9", 57},
      {"F1", "F1", 112},          {"F12", "F12", 123},         {"Enter", "Enter", 13},
      {"Escape", "Escape", 27},   {"Tab", "Tab", 9},           {"Backspace", "Backspace", 8},
      {"Space", "Space", 32},     {"Shift", "ShiftLeft", 16},  {"Control", "ControlLeft", 17},
      {"Alt", "AltLeft", 18},     {"CapsLock", "CapsLock", 20}, {"Insert", "Insert", 45},
      {"Delete", "Delete", 46},   {"Home", "Home", 36},        {"End", "End", 35},
      {"PageUp", "PageUp", 33},   {"PageDown", "PageDown", 34}, {"ArrowUp", "ArrowUp", 38},
      {"ArrowDown", "ArrowDown", 40}, {"ArrowLeft", "ArrowLeft", 37}, {"ArrowRight", "ArrowRight", 39},
      {"NumLock", "NumLock", 144}, {"Numpad0", "Numpad0", 96}, {"Numpad9", "Numpad9", 105},
      {"NumpadAdd", "NumpadAdd", 107}, {"NumpadSubtract", "NumpadSubtract", 109},
      {"NumpadMultiply", "NumpadMultiply", 106}, {"NumpadDivide", "NumpadDivide", 111},
      {"`", "Backquote", 192},    {"-", "Minus", 189},         {"=", "Equal", 187},
      {"[", "BracketLeft", 219},  {"]", "BracketRight", 221},  {"\\", "Backslash", 220},
      {";", "Semicolon", 186},    {"'", "Quote", 222},         {",", "Comma", 188},
      {".", "Period", 190},       {"/", "Slash", 191},
  };
  for (const auto& [name, code, keyCode] : rows) {
    auto it = m.find(name);
    // Stops the test on a missing name, because the next lines would dereference the end iterator.
    ASSERT_NE(it, m.end()) << name;
    EXPECT_EQ(it->second.first, code) << name;
    EXPECT_EQ(it->second.second, keyCode) << name;
  }
  // For letters the number is the character code of the capital, 65 for A up to 90 for Z.
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(m.at(std::string(1, c)).second, c);
  EXPECT_EQ(m.count("a"), 0u) << "names are matched with case";
  EXPECT_EQ(m.count("space"), 0u);
  std::set<std::string> codes;
  for (const auto& [name, entry] : m) codes.insert(entry.first);
  // A set drops duplicates, so equal sizes mean that no two names share a code.
  EXPECT_EQ(codes.size(), 93u) << "one physical key per name";
}

TEST(KeyScript, IsTheTemplateByteForByte) {
  // Written out in full so that CRLF line ends, indentation and the trailing spaces without a last
  // line break all count. The key event is sent from a timer after 100 milliseconds.
  const std::string want =
      "\r\n"
      "                setTimeout(function() {\r\n"
      "                    var event = new KeyboardEvent('keydown', {\r\n"
      "                        key: 'ArrowDown',\r\n"
      "                        code: 'ArrowDown',\r\n"
      "                        keyCode: 40,\r\n"
      "                        which: 40,\r\n"
      "                        bubbles: true,\r\n"
      "                        cancelable: true\r\n"
      "                    });\r\n"
      "                    const targetElement = document.body;\r\n"
      "                    targetElement.dispatchEvent(event);\r\n"
      "                }, 100);\r\n"
      "            ";
  EXPECT_EQ(TT_VideoPlayer::KeyScript("ArrowDown", "ArrowDown", 40), want);
}

TEST(KeyScript, EscapesKeyNamesForJavaScriptStringLiterals) {
  const std::string quote = TT_VideoPlayer::KeyScript("'", "Quote", 222);
  // Without the C++ escapes the expected script text is key: '\'', a quote that no longer ends the
  // literal.
  EXPECT_NE(quote.find("key: '\\'',\r\n"), std::string::npos) << quote;
  EXPECT_NE(quote.find("code: 'Quote',"), std::string::npos);
  const std::string backslash = TT_VideoPlayer::KeyScript("\\", "Backslash", 220);
  EXPECT_NE(backslash.find("key: '\\\\',\r\n"), std::string::npos) << backslash;

  // A raw line break would end a JavaScript string literal, as U+2028 did in older engines, and
  // "</script>" would close an inline script, so its "<" is replaced. The NUL row passes a length
  // because the text would otherwise stop at the zero byte. Other UTF-8 text goes through
  // unchanged.
  const std::vector<std::pair<std::string, std::string>> table{
      {"plain", "plain"},
      {"it's", "it\\'s"},
      {"a\\b", "a\\\\b"},
      {"\"q\"", "\\\"q\\\""},
      {"line\nbreak\r", "line\\nbreak\\r"},
      {"</script>", "\\x3C/script>"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\xE2\x80\xA8", "\\u2028"},
      {"中", "中"},
  };
  for (const auto& [in, out] : table) EXPECT_EQ(TT_VideoPlayer::EscapeForJs(in), out) << in;
  // Every other key's script keeps the template's bytes: its name and code need no escaping.
  for (const auto& [name, entry] : KeyCodeMap::map()) {
    // These two names do change when escaped and have their own checks above.
    if (name == "'" || name == "\\") continue;
    EXPECT_EQ(TT_VideoPlayer::EscapeForJs(name), name);
    EXPECT_EQ(TT_VideoPlayer::EscapeForJs(entry.first), entry.first);
  }
}

TEST(KeyScript, TopBandIsAQuarterOfTheWidthCutTowardZero) {
  EXPECT_EQ(TT_VideoPlayer::TopBand(720), 180);
  EXPECT_EQ(TT_VideoPlayer::TopBand(1080), 270);
  // 1281 / 4 is 320.25 and gives 320; a width below 4 gives no band at all.
  EXPECT_EQ(TT_VideoPlayer::TopBand(1281), 320);
  EXPECT_EQ(TT_VideoPlayer::TopBand(3), 0);
  EXPECT_EQ(TT_VideoPlayer::TopBand(0), 0);
}

}  // namespace
