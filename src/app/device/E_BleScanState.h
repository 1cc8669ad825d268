/*
 * Gives the scanner states as shared strings, so code that sets and code that compares use one
 * spelling.
 */
#pragma once
// States of the scanner.
#include <string>

struct E_BleScanState {
  static inline const std::string Start{"Start"};
  static inline const std::string Initialize{"Initialize"};
  static inline const std::string InitializeError{"InitializeError"};
  static inline const std::string Scan{"Scan"};
  static inline const std::string StopScan{"StopScan"};
};
