#pragma once
// What the app knows of the score a cadence device stores for each sport ("Jump" for runs, "Ride"): whether the
// score of the device now in slot 1 was answered and then saved or discarded (or answered empty). A run or ride
// screen clears the device's score at its start only then, so a stored score is never wiped unread. It lasts for
// the process, like the tallies.
#include <array>
#include <cstdint>
#include <string>

class CD_ScoreLedger {
 public:
  CD_ScoreLedger() = delete;
  // The stored score of `sport` on the device at `address` has been dealt with.
  static void MarkSettled(const std::string& sport, const std::string& address);
  // The device holds (or may hold) a score of `sport` nobody has read: a run or ride has started since. The
  // score last dealt with is forgotten too, so a new play with the same values is offered.
  static void MarkUnread(const std::string& sport);
  static bool IsSettled(const std::string& sport, const std::string& address);
  // Remembers the (count, time) last saved or discarded from that device, and tells a late answer carrying the
  // same score again (a poll answered after the panel was dealt with), so one score is offered once.
  static void NoteDealtWith(const std::string& sport, const std::string& address, const std::array<int32_t, 2>& score);
  static bool IsDealtWith(const std::string& sport, const std::string& address, const std::array<int32_t, 2>& score);
  // Forgets everything (tests).
  static void Reset();

  // One sport's record (storage in the .cpp).
  struct Sport {
    std::string settled;  // address whose stored score was dealt with, "" for none
    std::string dealtAddress;
    std::array<int32_t, 2> dealtScore{};
  };
 private:
  static Sport& Of(const std::string& sport);
};
