/*
 * Turns raw readings (kilohertz, thousandths of a degree, milliseconds, counts) into short text
 * with pure functions that share no state.
 */
#include "app/ReadingTexts.h"

#include <algorithm>
#include <cmath>

// 3,400,000 gives "3.40 GHz" and 800,000 gives "800 MHz".
QString ClockText(int KHz) {
    if (KHz >= 1'000'000)
        return QString::number(KHz / 1e6, 'f', 2) + " GHz";
    return QString::number(std::lround(KHz / 1e3)) + " MHz";
}

int Degrees(int MilliC) {
    return static_cast<int>(std::lround(MilliC / 1e3));
}

QString TemperatureText(int MilliC) {
    return QString::number(Degrees(MilliC)) + QStringLiteral(" \u00b0C");
}

QString DurationText(qint64 Ms) {
    // Part seconds are cut, not rounded: 3,661,999 ms becomes 3661 s and reads "1:01:01".
    const qint64 s = std::max<qint64>(Ms, 0) / 1000;
    if (s < 3600)
        return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
    return QString("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

QString ErrorCountText(std::uint64_t Errors) {
    return Errors == 1 ? QStringLiteral("1 error") : QString::number(Errors) + " errors";
}
