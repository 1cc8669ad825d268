/*
 * Gives each state a distinct text constant in a class that cannot be instantiated; as these are
 * const char pointers, == between two of them compares addresses, not text.
 */
#pragma once
// The state words of the grip key decoder.

class E_KeyGripState {
 public:
  E_KeyGripState() = delete;
  static constexpr const char* idle = "idle";
  static constexpr const char* start = "start";
  static constexpr const char* key_long = "key_long";
  static constexpr const char* end_1 = "end_1";
  static constexpr const char* key_2 = "key_2";
  static constexpr const char* key_1 = "key_1";
  static constexpr const char* end_2 = "end_2";
  static constexpr const char* key_1_long = "key_1_long";
  static constexpr const char* waiting_free = "waiting_free";
};
