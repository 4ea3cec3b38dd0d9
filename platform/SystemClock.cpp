#include "platform/SystemClock.h"

TDateTime SystemClock::Now() const { return ToTDateTime(QDateTime::currentDateTime()); }

const IClock& SystemClock::Instance() {
    static const SystemClock clock;
    return clock;
}
