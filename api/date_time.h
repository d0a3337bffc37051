#pragma once
// The device's local date and time as the server expects it in the intro path and in a
// free-coins claim: ISO 8601 with the local offset, "2018-06-01T14:03:09+02:00".
#include <ctime>
#include <string>

namespace Redirar {

// `local` is a broken-down local time, `utcOffsetSeconds` its offset east of UTC.
std::string FormatDateTime(const std::tm& local, long utcOffsetSeconds);

// The current local date and time of this device.
std::string LocalDateTimeNow();

}  // namespace Redirar
