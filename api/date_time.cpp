/*
 * Turns a broken-down time and its UTC offset into one text; the current time goes through the
 * same formatter.
 */
#include "api/date_time.h"

#include <cstdlib>

#include <fmt/format.h>

namespace Redirar {

std::string FormatDateTime(const std::tm& local, long utcOffsetSeconds) {
  // Sign and size are handled apart: -12600 seconds gives '-' and 210 minutes, hence "-03:30".
  const char sign = utcOffsetSeconds < 0 ? '-' : '+';
  const long offsetMinutes = std::labs(utcOffsetSeconds) / 60;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                     offsetMinutes % 60);
}

std::string LocalDateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatDateTime(local, local.tm_gmtoff);
}

}  // namespace Redirar
