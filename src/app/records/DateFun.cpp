/*
 * Finds the week, month or year that lies a given number of periods from today. The three period
 * methods follow one path: read the instant and zone from the calendar, reduce them to a local
 * date, move that date by whole calendar units, and only then convert back to milliseconds.
 * Because the shift is made on dates and not on timestamps, a day of 23 or 25 hours does not
 * displace a boundary.
 */
#include "app/records/DateFun.h"

#include <algorithm>

#include "engine/Log.h"

using namespace std::chrono;

namespace {
int Clamp(int v, int limit) { return std::clamp(v, -limit, limit); }
std::string Num(unsigned v) { return std::to_string(v); }
}  // namespace

int64_t DateFun::LocalMidnightMs(const date::time_zone& zone, date::local_days day) {
  const auto local = date::local_time<milliseconds>(day);
  // Without a choose argument to_sys throws when the local time is ambiguous or does not exist.
  return zone.to_sys(local, date::choose::earliest).time_since_epoch().count();
}

date::local_days DateFun::LocalDay(const date::time_zone& zone, int64_t ms) {
  const auto local = zone.to_local(date::sys_time<milliseconds>(milliseconds(ms)));
  // Rounding down, not towards zero, keeps instants before 1970 on their own day.
  return date::floor<date::days>(local);
}

std::string DateFun::LocalText(const date::time_zone& zone, int64_t ms) {
  const auto local = zone.to_local(date::sys_time<milliseconds>(milliseconds(ms)));
  return date::format("%F %T", local);
}

void DateFun::Log(const std::string& text) const {
  if (log_) log_->Info(text);
}

OutTimestamp DateFun::getWeekInfo(int xWeeks) const {
  const auto& zone = calendar_.Zone();
  const int64_t now = calendar_.Now().time_since_epoch().count();
  const date::local_days today = LocalDay(zone, now);
  // c_encoding counts from Sunday as 0, so adding 6 modulo 7 makes Monday 0 and Sunday 6. On
  // Wednesday 6 March 2024 this gives (3 + 6) % 7 = 2 and the week starts on 4 March; xWeeks of -1
  // then moves it to 26 February.
  const unsigned sinceMonday = (date::weekday(today).c_encoding() + 6) % 7;
  const date::local_days first = today - date::days(sinceMonday) + date::days(7 * Clamp(xWeeks, kMaxWeeks));
  const date::local_days last = first + date::days(6);
  OutTimestamp out;
  out.startTimestamp = LocalMidnightMs(zone, first);
  out.endTimestamp = LocalMidnightMs(zone, first + date::days(7)) - 1;
  const date::year_month_day a(first), b(last);
  out.title = Num(unsigned(a.month())) + "M " + Num(unsigned(a.day())) + "D~" + Num(unsigned(b.month())) + "M " +
              Num(unsigned(b.day())) + "D";
  Log(out.title);
  return out;
}

OutTimestamp DateFun::getMonthInfo(int xMonth) const {
  const auto& zone = calendar_.Zone();
  const date::year_month_day today(LocalDay(zone, calendar_.Now().time_since_epoch().count()));
  // Adding months to a year and month carries into the year, so -1 from January 2024 is December
  // 2023. With no day involved, a 31st cannot lead to a date that does not exist.
  const date::year_month ym = date::year_month(today.year(), today.month()) + date::months(Clamp(xMonth, kMaxMonths));
  const date::year_month next = ym + date::months(1);
  OutTimestamp out;
  out.startTimestamp = LocalMidnightMs(zone, date::local_days(ym / 1));
  out.endTimestamp = LocalMidnightMs(zone, date::local_days(next / 1)) - 1;
  out.title = std::to_string(int(ym.year())) + "Y " + Num(unsigned(ym.month())) + "M";
  Log(out.title);
  return out;
}

OutTimestamp DateFun::getYearInfo(int xYear) const {
  const auto& zone = calendar_.Zone();
  const date::year_month_day today(LocalDay(zone, calendar_.Now().time_since_epoch().count()));
  const date::year y = today.year() + date::years(Clamp(xYear, kMaxYears));
  OutTimestamp out;
  out.startTimestamp = LocalMidnightMs(zone, date::local_days(y / date::January / 1));
  out.endTimestamp = LocalMidnightMs(zone, date::local_days((y + date::years(1)) / date::January / 1)) - 1;
  Log("年初：" + LocalText(zone, out.startTimestamp));
  Log("年末：" + LocalText(zone, out.endTimestamp));
  out.title = std::to_string(int(y)) + "Y";
  Log(out.title);
  return out;
}
