// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSummary.h"

#include "run/ReadingTexts.h"

#include <QStringList>
#include <algorithm>

namespace {

template <class T, class F> std::optional<T> Merge(std::optional<T> a, std::optional<T> b, F pick) {
    if (!a || !b)
        return a ? a : b;
    return pick(*a, *b);
}

// "1 uncorrected error and 2 corrected errors".
QString MemoryErrorText(const RMachineCheckCount& Errors) {
    QStringList parts;
    for (const auto& [count, kind] :
         {std::pair{Errors.Uncorrected, "uncorrected"}, std::pair{Errors.Corrected, "corrected"}})
        if (count > 0)
            parts << QString("%1 %2 error%3").arg(count).arg(kind, count == 1 ? "" : "s");
    return parts.join(" and ");
}

} // namespace

TRunSummary::RReadings TRunSummary::Merged(const RReadings& A, const RReadings& B) {
    const auto low = [](int x, int y) { return std::min(x, y); };
    const auto high = [](int x, int y) { return std::max(x, y); };
    return {Merge(A.LowKHz, B.LowKHz, low), Merge(A.HighKHz, B.HighKHz, high),
            Merge(A.HottestMilliC, B.HottestMilliC, high)};
}

void TRunSummary::AddTested(int CoreNo, qint64 Ms) {
    FCores[CoreNo].TestedMs += std::max<qint64>(Ms, 0);
}

void TRunSummary::AddErrors(int CoreNo, std::uint64_t Errors) {
    FCores[CoreNo].Errors += Errors;
}

void TRunSummary::AddHardwareErrors(int CoreNo, std::uint64_t Errors) {
    FCores[CoreNo].HardwareErrors += Errors;
}

void TRunSummary::NoteStoppedAt(int CoreNo, int MilliC) {
    FCores[CoreNo].StoppedAtMilliC = MilliC;
}

void TRunSummary::NoteWorkload(int CoreNo, TWorkload Workload) {
    FCores[CoreNo].Workloads.insert(Workload);
}

void TRunSummary::SetCounts(int CoreNo, TWorkload Workload, const RWorkCounts& Counts) {
    FCores[CoreNo].Counts[Workload] = Counts;
}

QString TRunSummary::Name(int CoreNo) const {
    const std::size_t at = static_cast<std::size_t>(CoreNo - 1);
    return CoreName(CoreNo, CoreNo >= 1 && at < FCpus.size() ? FCpus[at] : -1);
}

void TRunSummary::NoteReadings(int CoreNo, const RReadings& Readings) {
    RReadings& kept = FCores[CoreNo].Readings;
    kept = Merged(kept, Readings);
}

std::uint64_t TRunSummary::Errors(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.Errors;
}

std::uint64_t TRunSummary::Failures(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.Errors + at->second.HardwareErrors;
}

TRunSummary::RReadings TRunSummary::Readings(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? RReadings{} : at->second.Readings;
}

qint64 TRunSummary::TestedMs(int CoreNo) const {
    const auto at = FCores.find(CoreNo);
    return at == FCores.end() ? 0 : at->second.TestedMs;
}

void TRunSummary::NoteHardware(int CoreNo, const QString& Text) {
    FCores[CoreNo].Hardware = Text;
}

QString TRunSummary::Text(const std::vector<std::vector<int>>& Groups, qint64 RunMs) const {
    QStringList lines{"Test run of " + DurationText(RunMs) + "."};
    for (const std::vector<int>& group : Groups) {
        RCore all;
        QStringList names;
        QStringList hardware;
        for (const int core : group) {
            names << Name(core);
            const auto at = FCores.find(core);
            if (at == FCores.end())
                continue;
            const RCore& one = at->second;
            // The boxes of a group are tested together: the group's time is theirs.
            all.TestedMs = std::max(all.TestedMs, one.TestedMs);
            all.Errors += one.Errors + one.HardwareErrors;
            all.Workloads.insert(one.Workloads.begin(), one.Workloads.end());
            for (const auto& [workload, counts] : one.Counts)
                all.Counts[workload] += counts;
            all.Readings = Merged(all.Readings, one.Readings);
            QStringList said;
            if (!one.Hardware.isEmpty())
                said << one.Hardware;
            if (one.StoppedAtMilliC)
                said << "stopped at " + TemperatureText(*one.StoppedAtMilliC);
            for (const QString& text : said)
                hardware << (group.size() > 1 ? Name(core) + " " + text : text);
        }
        if (all.TestedMs <= 0 && all.Errors == 0)
            continue;
        QStringList workloads;
        for (const TWorkload workload : all.Workloads) {
            const auto counts = all.Counts.find(workload);
            const QString rate =
                counts == all.Counts.end() ? QString() : RateText(workload, counts->second);
            workloads << QString(WorkloadCaption(workload)) + (rate.isEmpty() ? "" : " at " + rate);
        }
        QStringList parts{"tested " + DurationText(all.TestedMs)};
        if (!workloads.isEmpty())
            parts << workloads.join(", ");
        const bool unchecked = all.Errors == 0 && !all.Workloads.empty() &&
                               all.Workloads == std::set<TWorkload>{TWorkload::wlSpin};
        parts << (unchecked ? QStringLiteral("nothing checked") : ErrorCountText(all.Errors));
        if (!hardware.isEmpty())
            parts << hardware.join(", ");
        if (all.Readings.HottestMilliC)
            parts << "hottest " + TemperatureText(*all.Readings.HottestMilliC);
        if (all.Readings.LowKHz && all.Readings.HighKHz)
            parts << "clock " + ClockText(*all.Readings.LowKHz) + " to " +
                         ClockText(*all.Readings.HighKHz);
        lines << names.join(" + ") + ": " + parts.join(", ") + ".";
    }
    if (const QString memory = MemoryErrorText(FMemoryErrors); !memory.isEmpty())
        lines << "Memory: " + memory + ", not tied to any processor.";
    return lines.join('\n');
}
