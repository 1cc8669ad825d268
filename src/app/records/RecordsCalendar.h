#pragma once
// Where the records screen reads "now" and the local time zone: the system clock and zone in the app, a fixed
// instant and a named zone in tests (FixedCalendar.h). A scene may carry one as a service; without it the
// system's is used.
#include <chrono>
#include <string>

#include <date/tz.h>

namespace engine {
class Scene;
}

class RecordsCalendar {
 public:
  using Ms = date::sys_time<std::chrono::milliseconds>;
  virtual ~RecordsCalendar() = default;
  virtual Ms Now() const = 0;
  virtual const date::time_zone& Zone() const = 0;

  // The scene's RecordsCalendar service, or the system one.
  static const RecordsCalendar& Of(engine::Scene& scene);
  // The zone of that name; UTC when the name is unknown or no time zone data is installed.
  static const date::time_zone& ZoneOrUtc(const std::string& name);
};

class SystemCalendar final : public RecordsCalendar {
 public:
  Ms Now() const override;
  // The system's zone, looked up once; UTC when it cannot be found.
  const date::time_zone& Zone() const override;
};
