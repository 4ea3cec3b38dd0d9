// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DateTime.h"

#include <cmath>

namespace {

constexpr double MsPerDay = 86400000.0;
constexpr double MinDays = -693593.0; // 0001-01-01
constexpr double MaxDays = 2958466.0; // 9999-12-31 plus its day

QDateTime Epoch() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

} // namespace

TDateTime ToTDateTime(const QDateTime& value) {
    // Count in local wall-clock terms so that a daylight-saving change does not
    // shift the stored time of day.
    const qint64 days = Epoch().date().daysTo(value.date());
    const double ms = value.time().msecsSinceStartOfDay();
    return static_cast<double>(days) + ms / MsPerDay;
}

QDateTime FromTDateTime(TDateTime value) {
    // Dates from outside (a damaged file) may be anything: beyond the years
    // 1 … 9999 there is no date to show.
    if (!std::isfinite(value) || value < MinDays || value > MaxDays)
        return QDateTime();
    const double whole = std::floor(value);
    const auto ms = static_cast<int>(std::llround((value - whole) * MsPerDay));
    const QDate date = Epoch().date().addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}
