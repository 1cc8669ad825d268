#pragma once
// Test double of the records calendar: a fixed instant, moved only when told to, in a named zone.
#include <string>

#include "app/records/RecordsCalendar.h"

class FixedCalendar final : public RecordsCalendar {
 public:
  FixedCalendar(const std::string& zoneName, Ms now) : zone_(&ZoneOrUtc(zoneName)), now_(now) {}
  Ms Now() const override { return now_; }
  const date::time_zone& Zone() const override { return *zone_; }
  void Set(Ms now) { now_ = now; }

 private:
  const date::time_zone* zone_;
  Ms now_;
};
