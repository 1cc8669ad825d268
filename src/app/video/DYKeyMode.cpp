#include "app/video/DYKeyMode.h"

#include "app/video/E_KeyGripState.h"

std::string DYKeyMode::CondrolDouyin(int data) {
  const char* next = nullptr;
  const char* word = "none";
  if (key_state == E_KeyGripState::idle) {
    if (data >= 1) next = E_KeyGripState::start;
  } else if (key_state == E_KeyGripState::start) {
    // Only exactly 0 ends a held squeeze: a negative reading counts as still squeezed.
    if (data == 0) {
      if (delay > kLongFrames) {
        next = E_KeyGripState::waiting_free;
        word = "-";
      } else {
        next = E_KeyGripState::end_1;
      }
    }
  } else if (key_state == E_KeyGripState::end_1) {
    if (data >= 1) {
      next = E_KeyGripState::end_2;
    } else if (delay > kGapFrames) {
      next = E_KeyGripState::idle;
      word = ".";
    }
  } else if (key_state == E_KeyGripState::end_2) {
    if (data == 0) {
      next = E_KeyGripState::idle;
      word = delay > kLongFrames ? ".-" : "..";
    }
  } else if (key_state == E_KeyGripState::waiting_free) {
    if (data == 0) next = E_KeyGripState::idle;
  }
  if (next) {
    key_state = next;
    delay = 0;
  }
  // Saturates rather than overflowing on a grip held for a year of frames.
  if (delay < INT32_MAX) ++delay;
  return word;
}
