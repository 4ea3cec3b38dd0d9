// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ReadingTexts.h"

#include <algorithm>
#include <cmath>

// Turns raw readings in kHz, millidegrees, milliseconds and nanoseconds into the short texts shown
// for a run. ProcessorShare gives the share, ShareIsLow judges it against the level, LowShareText
// words it, and TestedText appends that to the time tested. An empty text means there is nothing
// to tell.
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
    // Seconds are cut, not rounded: 59,999 ms reads 0:59, and 3,661,000 ms reads 1:01:01.
    const qint64 s = std::max<qint64>(Ms, 0) / 1000;
    if (s < 3600)
        return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
    return QString("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

std::optional<double> ProcessorShare(qint64 WallMs, std::int64_t BusyNs) {
    if (WallMs <= 0 || BusyNs <= 0)
        return std::nullopt;
    // Both sides in milliseconds: 3,100,000,000 ns over 10,000 ms is 3100 / 10000, or 0.31.
    return static_cast<double>(BusyNs) / 1e6 / static_cast<double>(WallMs);
}

bool ShareIsLow(double Share, int Level) {
    constexpr double LowPart = 0.9;
    // At level 50 the limit is 0.45, so a share of 0.44 is low and 0.46 is not.
    return Share < LowPart * Level / 100.0;
}

QString LowShareText(qint64 WallMs, std::int64_t BusyNs, int Level) {
    // Over a moment, a worker's start and its last batch weigh too much to judge by.
    constexpr qint64 JudgedFromMs = 2000;
    const std::optional<double> share = ProcessorShare(WallMs, BusyNs);
    if (WallMs < JudgedFromMs || !share || !ShareIsLow(*share, Level))
        return {};
    return QStringLiteral("%1 % of a processor: other work used it").arg(std::lround(*share * 100));
}

QString TestedText(qint64 WallMs, std::int64_t BusyNs, int Level) {
    const QString low = LowShareText(WallMs, BusyNs, Level);
    return QStringLiteral("tested ") + DurationText(WallMs) +
           (low.isEmpty() ? QString() : QStringLiteral(", ") + low);
}

QString ErrorCountText(std::uint64_t Errors) {
    return Errors == 1 ? QStringLiteral("1 error") : QString::number(Errors) + " errors";
}

QString CoreName(int CoreNo, int Cpu) {
    if (Cpu < 0)
        return QStringLiteral("Core %1").arg(CoreNo);
    return QStringLiteral("Core %1 (cpu%2)").arg(CoreNo).arg(Cpu);
}

QString RateText(TWorkload Workload, const RWorkCounts& Counts) {
    const double rate = Counts.PerSecond() / RateScale(Workload);
    if (rate <= 0)
        return {};
    // Keeps about three digits at any size: 3.14, 31.4, 314.
    const int decimals = rate < 10 ? 2 : rate < 100 ? 1 : 0;
    return QString::number(rate, 'f', decimals) + QLatin1Char(' ') +
           QString::fromLatin1(RateUnit(Workload));
}
