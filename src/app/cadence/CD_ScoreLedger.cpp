#include "app/cadence/CD_ScoreLedger.h"

namespace {
CD_ScoreLedger::Sport jump;
CD_ScoreLedger::Sport ride;
}  // namespace

CD_ScoreLedger::Sport& CD_ScoreLedger::Of(const std::string& sport) { return sport == "Jump" ? jump : ride; }

void CD_ScoreLedger::MarkSettled(const std::string& sport, const std::string& address) { Of(sport).settled = address; }

void CD_ScoreLedger::MarkUnread(const std::string& sport) {
  // A play has started since: a score equal to the one dealt with is that new play's, not a late answer.
  Sport& s = Of(sport);
  s.settled.clear();
  s.dealtAddress.clear();
  s.dealtScore = {};
}

bool CD_ScoreLedger::IsSettled(const std::string& sport, const std::string& address) {
  // An empty address never matches; otherwise it would equal the empty settled field of a fresh
  // record.
  return !address.empty() && Of(sport).settled == address;
}

void CD_ScoreLedger::NoteDealtWith(const std::string& sport, const std::string& address,
                                   const std::array<int32_t, 2>& score) {
  Sport& s = Of(sport);
  s.settled = address;
  s.dealtAddress = address;
  s.dealtScore = score;
}

bool CD_ScoreLedger::IsDealtWith(const std::string& sport, const std::string& address,
                                 const std::array<int32_t, 2>& score) {
  const Sport& s = Of(sport);
  return !address.empty() && s.dealtAddress == address && s.dealtScore == score;
}

void CD_ScoreLedger::Reset() {
  jump = Sport{};
  ride = Sport{};
}
