/*
 * Judges texts by their parsed value, so surrounding spaces and a plus sign pass.
 */
#include "app/protocol/ParamText.h"

#include "app/protocol/DataText.h"

std::string ParamText::ByteError(std::string_view field, std::string_view text) {
  const std::string name(field);
  // Tested before parsing so that "1,2" gets its own message instead of the general one.
  if (text.find(',') != std::string_view::npos) return name + ": one number only, no commas";
  const auto v = DataText::ParseInteger(text);
  if (!v) return name + ": not a whole number";
  if (*v < 0 || *v > 255) return name + ": must be between 0 and 255";
  return "";
}

std::string ParamText::BlockError(std::string_view TrunSensitive, std::string_view RunSpeed,
                                  std::string_view FastSpeed) {
  // The order here decides which error is shown when several texts are wrong.
  for (auto [field, text] : {std::pair{"turn sensitivity", TrunSensitive}, std::pair{"run speed", RunSpeed},
                             std::pair{"fast speed", FastSpeed}}) {
    std::string e = ByteError(field, text);
    if (!e.empty()) return e;
  }
  return "";
}
