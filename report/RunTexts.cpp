// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/RunTexts.h"

#include "run/ErrorTally.h"
#include "run/HardwareWatch.h"
#include "run/ReadingTexts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// ", 2 machine check(s), 1 memory error(s)" for what the hardware reported;
// empty when it reported nothing.
QString HardwareClosing(const RRunResult& Result) {
    // Checks kept in full and those merely counted together make the total: 10 listed and 5 not
    // listed read as 15. Corrected and uncorrected ones are not told apart in this line.
    const std::uint64_t checks =
        Result.Hardware.FirstMachineChecks.size() + Result.Hardware.MachineChecksNotListed;
    const std::uint64_t memory =
        Result.Hardware.MemoryErrors.Corrected + Result.Hardware.MemoryErrors.Uncorrected;
    QString text;
    if (checks > 0)
        text += QStringLiteral(", %1 machine check(s)").arg(checks);
    if (memory > 0)
        text += QStringLiteral(", %1 memory error(s)").arg(memory);
    return text;
}

// The text helpers take thousandths of a degree. Rounding matters because most decimal fractions
// are not exact in binary, and a plain cast could come out one lower.
int MilliC(double Celsius) {
    return static_cast<int>(std::lround(Celsius * 1000));
}

// "1 uncorrected error and 2 corrected errors".
QString MemoryErrorText(const RMachineCheckCount& Errors) {
    // A kind with no errors is left out. With neither, the text is empty, which is how
    // RunSummaryText knows to drop its memory line.
    QStringList parts;
    for (const auto& [count, kind] :
         {std::pair{Errors.Uncorrected, "uncorrected"}, std::pair{Errors.Corrected, "corrected"}})
        if (count > 0)
            parts << QStringLiteral("%1 %2 error%3")
                         .arg(count)
                         .arg(QLatin1String(kind), count == 1 ? QString() : QStringLiteral("s"));
    return parts.join(QStringLiteral(" and "));
}

// What the summary sums up of processors tested together.
struct RGroup {
    QStringList Names;
    qint64 UnderTestMs = 0; // the longest: they were tested together
    // The sum over the processors whose busy time is known, unlike UnderTestMs, which is the
    // longest single one. Line needs both to work out the share.
    qint64 MeasuredUnderTestMs = 0;
    std::int64_t BusyNs = 0; // of those measured
    int Level = 100;         // the lowest: a share is called low only below every level
    // Wrong results and failing machine checks together.
    std::uint64_t Failures = 0;
    // Being a sorted map, it lists the workloads in the same order on every line, whichever
    // processor was added first.
    std::map<TWorkload, RWorkCounts> Counts;
    std::optional<int> HottestMilliC;
    std::optional<int> LowMHz, HighMHz;
    QStringList Notes;    // what each processor's hardware, worker and limit said
    bool Stopped = false; // a crash or a stop at the limit ended a test
    bool Incomplete = false;

    void Add(const RProcessorResult& Processor, TProcessorVerdict Verdict,
             TCorrectedErrors Corrected, bool Named);
    QString Line() const;
};

// Folds one processor into the group. Call it once for each member, and only then Line.
void RGroup::Add(const RProcessorResult& Processor, TProcessorVerdict Verdict,
                 TCorrectedErrors Corrected, bool Named) {
    // Must come before the level is set below, which recognises the first processor by there being
    // exactly one name.
    Names << Processor.Name;
    const RWorkCounts totals = Processor.Totals();
    UnderTestMs = std::max(UnderTestMs, Processor.UnderTestMs());
    // The share counts the processors whose worker's time was measured.
    if (totals.BusyNs > 0) {
        // A processor without a measured busy time adds to neither sum; its wall time alone would
        // make the group's share look too low.
        MeasuredUnderTestMs += Processor.UnderTestMs();
        BusyNs += totals.BusyNs;
    }
    // The first processor sets the level and later ones can only lower it: 80 followed by 50 gives
    // 50.
    Level = Names.size() == 1 ? Processor.Level : std::min(Level, Processor.Level);
    Failures += totals.Errors + FailingMachineChecks(Processor.MachineChecks, Corrected);
    for (const RWorkloadResult& workload : Processor.Workloads)
        Counts[workload.Workload] += workload.Counts;
    // A worker whose work is not counted (the window's plain spin) ran what it was asked.
    if (Processor.Workloads.empty() && Processor.UnderTestMs() > 0)
        Counts.try_emplace(Processor.Workload);
    // A missing reading leaves what is kept as it was, and the first one present is taken as it
    // is, so no made-up starting value can end up as the minimum or maximum.
    const auto widen = [](std::optional<int>& Kept, std::optional<int> Value, auto Pick) {
        if (Value)
            Kept = Kept ? Pick(*Kept, *Value) : *Value;
    };
    const auto lower = [](int A, int B) { return std::min(A, B); };
    const auto higher = [](int A, int B) { return std::max(A, B); };
    if (Processor.HottestC)
        widen(HottestMilliC, MilliC(*Processor.HottestC), higher);
    widen(LowMHz, Processor.ClockMinMHz, lower);
    widen(HighMHz, Processor.ClockMaxMHz, higher);
    QStringList said;
    if (const QString checks = MachineCheckCountText(Processor.MachineChecks); !checks.isEmpty())
        said << checks;
    // A single crash is told with its cause when details exist, and the emptiness test first is
    // what makes front() valid below. Several crashes are only counted, as their causes may
    // differ.
    if (Processor.Crashes == 1 && Processor.CrashDetails.empty())
        said << QStringLiteral("crashed");
    else if (Processor.Crashes == 1)
        said << (Processor.CrashDetails.front().Hung
                     ? QStringLiteral("hung")
                     : QStringLiteral("crashed (%1)")
                           .arg(CrashCause(Processor.CrashDetails.front())));
    else if (Processor.Crashes > 1)
        said << QStringLiteral("crashed %1 times").arg(Processor.Crashes);
    if (Processor.StoppedAtC)
        said << QStringLiteral("stopped at the temperature limit (%1)")
                    .arg(TemperatureText(MilliC(*Processor.StoppedAtC)));
    // In a group a note needs its processor's name, or nobody could tell which thread crashed. A
    // processor alone on its line is already named at its start.
    for (const QString& text : said)
        Notes << (Named ? Processor.Name + QLatin1Char(' ') + text : text);
    // Keeps the line in the summary even when the test ended before any time was recorded.
    Stopped = Stopped || Processor.Crashes > 0 || Processor.StoppedAtC;
    Incomplete = Incomplete || Verdict == TProcessorVerdict::pvIncomplete;
}

// The share is scaled from all measured processors to the group's wall time. Two threads tested
// for 10 s that got 10 s and 6 s make 16 s over 20 s, so 8 s of 10 s are reported. The product is
// taken in floating point because nanoseconds times milliseconds exceed 64 bits within an hour's
// run.
QString RGroup::Line() const {
    // The group's share of its processors, as the whole of their time.
    const std::int64_t busyNs = MeasuredUnderTestMs > 0
                                    ? static_cast<std::int64_t>(static_cast<double>(BusyNs) *
                                                                UnderTestMs / MeasuredUnderTestMs)
                                    : 0;
    QStringList parts{TestedText(UnderTestMs, busyNs, Level)};
    QStringList workloads;
    for (const auto& [workload, counts] : Counts) {
        // A workload without a rate, such as one entered with no counts, is named by its caption
        // alone.
        const QString rate = RateText(workload, counts);
        workloads << QString::fromLatin1(WorkloadCaption(workload)) +
                         (rate.isEmpty() ? QString() : QStringLiteral(" at ") + rate);
    }
    if (!workloads.isEmpty())
        parts << workloads.join(QStringLiteral(", "));
    // Holds only for Spin alone with no failures. A failing machine check during Spin is still
    // shown as an error count.
    const bool unchecked =
        Failures == 0 && Counts.size() == 1 && Counts.begin()->first == TWorkload::wlSpin;
    parts << (unchecked ? QStringLiteral("nothing checked") : ErrorCountText(Failures));
    if (Incomplete)
        parts << VerdictWord(TProcessorVerdict::pvIncomplete);
    parts << Notes;
    if (HottestMilliC)
        parts << QStringLiteral("hottest ") + TemperatureText(*HottestMilliC);
    // Clocks are kept in MHz and handed over multiplied by 1000, so 4500 is passed as 4500000. The
    // range is written only when both ends are known.
    if (LowMHz && HighMHz)
        parts << QStringLiteral("clock ") + ClockText(*LowMHz * 1000) + QStringLiteral(" to ") +
                     ClockText(*HighMHz * 1000);
    return Names.join(QStringLiteral(" + ")) + QStringLiteral(": ") +
           parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// The processors of each line, as indices into Result's: its groups, each
// at its first processor, and every other processor alone. An index out of
// range, or met again, is passed over.
std::vector<std::vector<std::size_t>> Lines(const RRunResult& Result) {
    const std::size_t count = Result.Processors.size();
    // The number of groups, one past the last valid index, stands for "in no group". The first
    // group to name a processor keeps it.
    std::vector<std::size_t> groupOf(count, Result.Groups.size());
    for (std::size_t g = 0; g < Result.Groups.size(); ++g)
        for (const std::size_t i : Result.Groups[g])
            if (i < count && groupOf[i] == Result.Groups.size())
                groupOf[i] = g;
    std::vector<std::vector<std::size_t>> lines;
    std::vector<bool> done(Result.Groups.size(), false);
    for (std::size_t i = 0; i < count; ++i) {
        if (groupOf[i] == Result.Groups.size()) {
            lines.push_back({i});
            continue;
        }
        if (done[groupOf[i]])
            continue;
        done[groupOf[i]] = true;
        std::vector<std::size_t> line;
        // Applies the same rules again, as a group may still list a processor that an earlier one
        // took, or one twice. With four processors and the groups {0,2} and {2,1}, the lines are
        // {0,2}, {1} and {3}.
        for (const std::size_t member : Result.Groups[groupOf[i]])
            if (member < count && groupOf[member] == groupOf[i] &&
                std::ranges::find(line, member) == line.end())
                line.push_back(member);
        lines.push_back(line);
    }
    return lines;
}

// The run's machine checks beyond those of its processors.
RMachineCheckCount OtherMachineChecks(const RRunResult& Result) {
    // The total covers tested processors too, so their counts are taken off. The counts are
    // unsigned, and min stops them at 0: a total of 2 less a processor's 3 gives 0 instead of a
    // huge number.
    RMachineCheckCount other = Result.Hardware.MachineChecks;
    for (const RProcessorResult& processor : Result.Processors) {
        other.Corrected -= std::min(other.Corrected, processor.MachineChecks.Corrected);
        other.Uncorrected -= std::min(other.Uncorrected, processor.MachineChecks.Uncorrected);
    }
    return other;
}

} // namespace

// Fractions of a second are dropped, so 3725.9 gives "01:02:05". Hours are padded to two digits
// but not cut: a hundred hours read "100:00:00".
QString ElapsedText(double Seconds) {
    const auto total = static_cast<long long>(Seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString RunClosingLine(const RRunResult& Result, const RVerdict& Verdict) {
    // The count of wrong results appears only if some processor checked its work, since a 0 would
    // otherwise look like a pass. "nothing checked" is added only when the state does not already
    // say so.
    QStringList outcome{StateWord(Verdict.State)};
    if (std::ranges::any_of(Result.Processors, &RProcessorResult::Checked))
        outcome << QStringLiteral("%1 wrong result(s)").arg(Result.Errors());
    else if (Verdict.State != TRunState::rsNothingChecked)
        outcome << QStringLiteral("nothing checked");
    // All five texts go into one arg call, which fills the places in a single pass, so a percent
    // sign inside one of them is not taken for a place.
    return QStringLiteral("Ended by %1 after %2%3: %4%5")
        .arg(EndedByWords(Verdict.EndedBy),
             ElapsedText(static_cast<double>(Result.Started.msecsTo(Result.Ended)) / 1000.0),
             Verdict.Complete ? QString() : QStringLiteral(" (before its duration)"),
             outcome.join(QStringLiteral(", ")), HardwareClosing(Result));
}

QString RunSummaryText(const RTestOptions& Options, const RRunResult& Result,
                       const RVerdict& Verdict) {
    // Needed before the loop, which uses one index for both the result's and the verdict's
    // processors.
    AssertVerdictOf(Verdict, Result);
    QStringList lines{
        QStringLiteral("Test run of %1: %2.")
            .arg(DurationText(Result.Started.msecsTo(Result.Ended)), StateWord(Verdict.State))};
    for (const std::vector<std::size_t>& members : Lines(Result)) {
        RGroup group;
        for (const std::size_t i : members)
            group.Add(Result.Processors[i], Verdict.Processors[i], Options.Corrected,
                      members.size() > 1);
        // A processor that was never tested, had no failure and was not stopped gets no line, so
        // idle ones do not fill the summary.
        if (group.UnderTestMs > 0 || group.Failures > 0 || group.Stopped)
            lines << group.Line();
    }
    // Machine checks on processors outside the test still matter to the verdict, yet no group line
    // can show them.
    if (const QString other = MachineCheckCountText(OtherMachineChecks(Result)); !other.isEmpty())
        lines << QStringLiteral("Other processors: ") + other + QLatin1Char('.');
    if (const QString memory = MemoryErrorText(Result.Hardware.MemoryErrors); !memory.isEmpty())
        lines << QStringLiteral("Memory: ") + memory +
                     QStringLiteral(", not tied to any processor.");
    // Only checked data can be run again; spin computes none.
    if (Result.Seed && std::ranges::any_of(Result.Processors, &RProcessorResult::Checked))
        lines << QStringLiteral("Seed %1: --seed %1 runs the same data again.").arg(*Result.Seed);
    return lines.join(QLatin1Char('\n'));
}
