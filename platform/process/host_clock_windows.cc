#include "platform/process/host_clock.h"

#include "platform/process/windows_api.h"

namespace platform {

LocalNow HostLocalNow() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  FILETIME local_time;
  SYSTEMTIME local;
  LocalNow result;
  if (!FileTimeToLocalFileTime(&now, &local_time) ||
      !FileTimeToSystemTime(&local_time, &local))
    return result;
  ULARGE_INTEGER units;  // 100-nanosecond units
  units.LowPart = local_time.dwLowDateTime;
  units.HighPart = local_time.dwHighDateTime;
  result.tm.tm_year = local.wYear - 1900;
  result.tm.tm_mon = local.wMonth - 1;
  result.tm.tm_mday = local.wDay;
  result.tm.tm_wday = local.wDayOfWeek;
  result.tm.tm_hour = local.wHour;
  result.tm.tm_min = local.wMinute;
  result.tm.tm_sec = local.wSecond;
  result.nanoseconds = static_cast<long>((units.QuadPart % 10000000ULL) * 100ULL);
  return result;
}

int64_t HostMonotonicMicroseconds() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const int64_t count = now.QuadPart;
  return count / frequency * 1000000 + count % frequency * 1000000 / frequency;
}

}  // namespace platform
