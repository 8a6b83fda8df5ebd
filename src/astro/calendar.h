#pragma once
// The civil calendar: calendar dates and clock times <-> moments, the packed H.MMSS clock, and
// the local clock of a time zone. Julian calendar up to 1582-10-04, Gregorian after.
#include <cstdint>

#include "astro/moment.h"

namespace sd::astro {

struct CivilDate {
  int year = 1;           // astronomical year 0 comes back as 0, negative years are BC (-1 = 1 BC)
  int month = 1;
  int day = 1;
  double hours = 0;       // decimal hours
  double hours_hms = 0;   // the same clock time packed as H.MMSS
};

// Whether the date is a day of this calendar: Julian leap years up to 1582 (astronomical year
// count: 0 is 1 BC, -1 is 2 BC), Gregorian after. The ten days 1582-10-05 .. 1582-10-14 that the
// reform skipped are no dates: MomentFromDate would give them moments of the days after.
bool IsCalendarDate(int year, int month, int day);

// year, month, day and decimal hours -> moment. Julian calendar up to 1582-10-04, Gregorian after.
ChartMoment MomentFromDate(int year, int month, int day, double hours);
// Inverse of MomentFromDate. NoValue gives 1 January of year 1, 0 h.
CivilDate DateFromMoment(ChartMoment t);

// The day of the week of a Julian Day Number (the whole JD of a day's noon): 0 Monday .. 6
// Sunday, since JDN 0 fell on a Monday. Whatever the calendar that named the day, its JDN
// decides: the one weekday rule of the model's calendar events, the axis' weekends and the
// time-zone rules' "Sunday of the month".
constexpr int WeekdayOfJdn(int64_t jdn) { return static_cast<int>(((jdn % 7) + 7) % 7); }
// The JDN of 1970-01-01 (proleptic Gregorian), the epoch that time-zone files count from.
inline constexpr int64_t kJdnOf1970 = 2440588;

// Packed H.MMSS <-> decimal hours (or degrees). Minutes or seconds rounding to 60 are not carried.
double HmsToDecimal(double hms);
double DecimalToHms(double x);

// Local clock and zone (both packed H.MMSS, the zone in hours east of Greenwich) -> universal
// moment: UT = local time - zone.
ChartMoment MomentFromLocal(int year, int month, int day, double local_time_hms, double zone_hms);
// The date and clock of moment t in the zone zone_hms (packed hours east of Greenwich).
CivilDate LocalFromMoment(ChartMoment t, double zone_hms);

}  // namespace sd::astro
