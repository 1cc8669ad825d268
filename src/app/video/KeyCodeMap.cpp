/*
 * Builds one table inside a function-local static, so the first call runs the lambda and later
 * calls return a reference to the same map. Regular groups of keys are generated by loops, and the
 * irregular ones come from a literal list merged in at the end.
 */
#include "app/video/KeyCodeMap.h"

const std::map<std::string, KeyCodeMap::Entry>& KeyCodeMap::map() {
  static const std::map<std::string, Entry> table = [] {
    std::map<std::string, Entry> t;
    // For capital letters and digits the legacy key code equals the ASCII value, so the character
    // itself is stored: "A" gives {"KeyA", 65}.
    for (char c = 'A'; c <= 'Z'; ++c) t[std::string(1, c)] = {std::string("Key") + c, c};
    for (char c = '0'; c <= '9'; ++c) t[std::string(1, c)] = {std::string("Digit") + c, c};
    // F1 maps to 112 and F12 to 123.
    for (int i = 1; i <= 12; ++i) t["F" + std::to_string(i)] = {"F" + std::to_string(i), 111 + i};
    for (int i = 0; i <= 9; ++i) t["Numpad" + std::to_string(i)] = {"Numpad" + std::to_string(i), 96 + i};
    // Punctuation can't use its ASCII value: "-" is character 45, which as a key code means
    // Insert, so it is listed as 189.
    const std::pair<const char*, Entry> rest[] = {
        {"Enter", {"Enter", 13}},
        {"Escape", {"Escape", 27}},
        {"Tab", {"Tab", 9}},
        {"Backspace", {"Backspace", 8}},
        {"Space", {"Space", 32}},
        {"Shift", {"ShiftLeft", 16}},
        {"Control", {"ControlLeft", 17}},
        {"Alt", {"AltLeft", 18}},
        {"CapsLock", {"CapsLock", 20}},
        {"Insert", {"Insert", 45}},
        {"Delete", {"Delete", 46}},
        {"Home", {"Home", 36}},
        {"End", {"End", 35}},
        {"PageUp", {"PageUp", 33}},
        {"PageDown", {"PageDown", 34}},
        {"ArrowUp", {"ArrowUp", 38}},
        {"ArrowDown", {"ArrowDown", 40}},
        {"ArrowLeft", {"ArrowLeft", 37}},
        {"ArrowRight", {"ArrowRight", 39}},
        {"NumLock", {"NumLock", 144}},
        {"NumpadAdd", {"NumpadAdd", 107}},
        {"NumpadSubtract", {"NumpadSubtract", 109}},
        {"NumpadMultiply", {"NumpadMultiply", 106}},
        {"NumpadDivide", {"NumpadDivide", 111}},
        {"`", {"Backquote", 192}},
        {"-", {"Minus", 189}},
        {"=", {"Equal", 187}},
        {"[", {"BracketLeft", 219}},
        {"]", {"BracketRight", 221}},
        {"\\", {"Backslash", 220}},
        {";", {"Semicolon", 186}},
        {"'", {"Quote", 222}},
        {",", {"Comma", 188}},
        {".", {"Period", 190}},
        {"/", {"Slash", 191}},
    };
    for (const auto& [name, entry] : rest) t[name] = entry;
    return t;
  }();
  return table;
}
