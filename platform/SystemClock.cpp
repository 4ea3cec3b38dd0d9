// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemClock.h"

#include <ctime>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double UnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30

// The local time's offset from UTC, in seconds, at the given second. Asking
// the C library is slow (it may look at the time zone files), so each thread
// asks at most once a second: a daylight-saving change shows within a second.
long OffsetAt(time_t second) {
    thread_local time_t askedAt = -1;
    thread_local long offset = 0;
    if (second != askedAt) {
        tm local{};
        localtime_r(&second, &local);
        offset = local.tm_gmtoff;
        askedAt = second;
    }
    return offset;
}

} // namespace

TDateTime SystemClock::Now() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double seconds = static_cast<double>(now.tv_sec + OffsetAt(now.tv_sec)) + now.tv_nsec / 1e9;
    return UnixEpochDays + seconds / SecondsPerDay;
}

std::chrono::nanoseconds SystemClock::Steady() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

const IClock& SystemClock::Instance() {
    static const SystemClock clock;
    return clock;
}
