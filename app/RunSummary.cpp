/*
 * Keeps a tally for each core of a run and writes it as text. The adding and noting methods create
 * a core's record in FCores at its first mention and then add to it, so they can be called in any
 * order and as often as needed. Times and errors are summed, workloads are collected as a set, and
 * readings widen to the extremes seen. Text only reads the records and folds those of each group
 * into one line.
 */
#include "app/RunSummary.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Calls pick only when both values are there; otherwise the one present is kept, and two missing
// ones stay missing. A first reading is thus never compared with an invented 0.
template <class T, class F> std::optional<T> Merge(std::optional<T> a, std::optional<T> b, F pick) {
    if (!a || !b)
        return a ? a : b;
    return pick(*a, *b);
}

// The wider clock range and the higher temperature of the two.
TRunSummary::RReadings Merged(const TRunSummary::RReadings& a, const TRunSummary::RReadings& b) {
    const auto low = [](int x, int y) { return std::min(x, y); };
    const auto high = [](int x, int y) { return std::max(x, y); };
    return {Merge(a.LowKHz, b.LowKHz, low), Merge(a.HighKHz, b.HighKHz, high),
            Merge(a.HottestMilliC, b.HottestMilliC, high)};
}

QString Clock(int khz) {
    if (khz >= 1'000'000)
        return QString::number(khz / 1e6, 'f', 2) + " GHz";
    return QString::number(std::lround(khz / 1e3)) + " MHz";
}

QString ErrorCount(std::uint64_t count) {
    return count == 1 ? QStringLiteral("1 error") : QString::number(count) + " errors";
}

} // namespace

// 3,725,000 ms is 3725 s and reads "1:02:05"; 59,999 ms reads "0:59".
QString SummaryDuration(qint64 Ms) {
    const qint64 s = std::max<qint64>(Ms, 0) / 1000;
    if (s < 3600)
        return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
    return QString("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

void TRunSummary::AddTested(int CoreNo, qint64 Ms) {
    // A negative span counts as none, so it cannot take away time already tested.
    FCores[CoreNo].TestedMs += std::max<qint64>(Ms, 0);
}

void TRunSummary::AddErrors(int CoreNo, std::uint64_t Errors) {
    FCores[CoreNo].Errors += Errors;
}

void TRunSummary::NoteWorkload(int CoreNo, TWorkload Workload) {
    FCores[CoreNo].Workloads.insert(Workload);
}

void TRunSummary::NoteReadings(int CoreNo, const RReadings& Readings) {
    RReadings& kept = FCores[CoreNo].Readings;
    kept = Merged(kept, Readings);
}

std::uint64_t TRunSummary::Errors(int CoreNo) const {
    // Looked up with find, so asking about a core that was never tested gives 0 and creates no
    // record.
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.Errors;
}

qint64 TRunSummary::TestedMs(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.TestedMs;
}

// Example: cores 1 and 2 in a group, tested for 60,000 and 45,000 ms with 1 and 2 errors and
// nothing else noted, give "Core 1 + Core 2: tested 1:00, 3 errors."
QString TRunSummary::Text(const std::vector<std::vector<int>>& Groups, qint64 RunMs) const {
    QStringList lines{"Test run of " + SummaryDuration(RunMs) + "."};
    for (const std::vector<int>& group : Groups) {
        RCore all;
        QStringList names;
        for (const int core : group) {
            // Named before the lookup, so a core without a record still appears in its group's
            // line.
            names << "Core " + QString::number(core);
            const auto at = FCores.find(core);
            if (at == FCores.end())
                continue;
            const RCore& one = at->second;
            // The boxes of a group are tested together: the group's time is theirs.
            all.TestedMs = std::max(all.TestedMs, one.TestedMs);
            all.Errors += one.Errors;
            all.Workloads.insert(one.Workloads.begin(), one.Workloads.end());
            all.Readings = Merged(all.Readings, one.Readings);
        }
        // A group that was not tested gets no line, but errors are reported even when no time was
        // counted.
        if (all.TestedMs <= 0 && all.Errors == 0)
            continue;
        QStringList workloads;
        for (const TWorkload workload : all.Workloads)
            workloads << WorkloadCaption(workload);
        QStringList parts{"tested " + SummaryDuration(all.TestedMs)};
        if (!workloads.isEmpty())
            parts << workloads.join(", ");
        parts << ErrorCount(all.Errors);
        if (all.Readings.HottestMilliC)
            parts << "hottest " + QString::number(std::lround(*all.Readings.HottestMilliC / 1e3)) +
                         QStringLiteral(" \u00b0C");
        // A range needs both of its ends; with one missing the clock is left out.
        if (all.Readings.LowKHz && all.Readings.HighKHz)
            parts << "clock " + Clock(*all.Readings.LowKHz) + " to " + Clock(*all.Readings.HighKHz);
        lines << names.join(" + ") + ": " + parts.join(", ") + ".";
    }
    return lines.join('\n');
}
