/*
 * Formats a millisecond count since the Unix epoch as a UTC date and time, by splitting it into a
 * calendar day and the time elapsed within that day.
 */
#include "utc_time.h"

#include <chrono>
#include <cstdio>

namespace mavelo::lan {

std::string iso_utc(std::int64_t ms_since_epoch) {
  using namespace std::chrono;
  const sys_time<milliseconds> tp{milliseconds{ms_since_epoch}};
  // floor rather than a plain cast keeps negative counts right: -1 gives 1969-12-31T23:59:59.999Z.
  const auto day = floor<days>(tp);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> tod{tp - day};
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(tod.hours().count()),
                static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()),
                static_cast<int>(tod.subseconds().count()));
  return out;
}

}  // namespace mavelo::lan
