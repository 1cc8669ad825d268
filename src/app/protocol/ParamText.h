#pragma once
// Checks the texts of a parameter block before it is written: each must be exactly one byte item (an integer
// 0 to 255 in the command interface's syntax), else the write would be refused or would shift the block.
#include <string>
#include <string_view>

class ParamText {
 public:
  ParamText() = delete;
  // "" when text is one byte item; otherwise why not, naming the field (for the parameter page to show).
  static std::string ByteError(std::string_view field, std::string_view text);
  // The first error of the three block texts, or "".
  static std::string BlockError(std::string_view TrunSensitive, std::string_view RunSpeed, std::string_view FastSpeed);
};
