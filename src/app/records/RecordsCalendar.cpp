/*
 * Picks the calendar a scene works with, falling back step by step: a scene without its own
 * service gets one shared system calendar, and a zone name that cannot be found leads on to the
 * UTC names.
 */
#include "app/records/RecordsCalendar.h"

#include "engine/Scene.h"

const RecordsCalendar& RecordsCalendar::Of(engine::Scene& scene) {
  if (auto* c = scene.services().Get<RecordsCalendar>()) return *c;
  static const SystemCalendar system;
  return system;
}

const date::time_zone& RecordsCalendar::ZoneOrUtc(const std::string& name) {
  try {
    return *date::locate_zone(name);
  } catch (const std::exception&) {
  }
  try {
    return *date::locate_zone("Etc/UTC");
  } catch (const std::exception&) {
  }
  return *date::locate_zone("UTC");
}

RecordsCalendar::Ms SystemCalendar::Now() const {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

const date::time_zone& SystemCalendar::Zone() const {
  // The pointer is found on the first call and then kept, so a change of the system's zone while
  // the program runs is not noticed.
  static const date::time_zone* zone = [] {
    try {
      return date::current_zone();
    } catch (const std::exception&) {
      return &ZoneOrUtc("Etc/UTC");
    }
  }();
  return *zone;
}
