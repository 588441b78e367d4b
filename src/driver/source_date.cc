// The fixed report time stamp.
#include "driver/source_date.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::int64_t kLastSecond = 253402300799;  // 9999-12-31 23:59:59 UTC

// Only digits: from_chars alone would also take a minus sign.
bool all_digits(const char* text) {
  if (*text == '\0') return false;
  // An empty string would pass this loop, hence the check before it.
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
  }
  return true;
}

}  // namespace

bool read_source_date(const char* text, std::tm& time) {
  if (!all_digits(text)) return false;
  std::int64_t seconds = 0;
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, seconds);
  // A digit string too long for 64 bits fails through `error`; a shorter one can still lie past
  // the last second.
  if (error != std::errc() || stop != end || seconds > kLastSecond) return false;

  using namespace std::chrono;
  sys_seconds moment{std::chrono::seconds{seconds}};
  // Splits the count into whole days and the rest: 90061 gives day 1, 1970-01-02, and 3661
  // seconds, 01:01:01.
  sys_days day = floor<days>(moment);
  year_month_day date{day};
  hh_mm_ss clock{moment - day};
  // Clearing also sets tm_isdst to 0, as UTC has no daylight saving time.
  time = std::tm{};
  // std::tm counts years from 1900 and months from 0, so January 1970 becomes 70 and 0.
  time.tm_year = static_cast<int>(date.year()) - 1900;
  time.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  time.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  time.tm_wday = static_cast<int>(weekday{day}.c_encoding());
  time.tm_hour = static_cast<int>(clock.hours().count());
  time.tm_min = static_cast<int>(clock.minutes().count());
  time.tm_sec = static_cast<int>(clock.seconds().count());
  // Days since 1 January, which itself gives 0.
  time.tm_yday = static_cast<int>((day - sys_days{date.year() / January / 1}).count());
  return true;
}
