// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/HardwareWatch.h"

#include <algorithm>
#include <utility>

namespace {

// Gathers what four platform sources report during a run (kernel log, memory error counts,
// throttle counts, package power) and turns it into verdicts and text. Start sets the sources
// going and empties the power sums; each Poll then reads all four, adds to the sums and returns
// lines for the events new to that poll. The query methods take no sample of their own, so they
// are as fresh as the last Poll. Whether corrected errors count is settled in FailingMachineChecks
// alone, which Failed and AnyFailure reach through Fails.
QString KindCountText(std::uint64_t Count, const char* Kind) {
    return QStringLiteral("%1 %2 machine check%3")
        .arg(Count)
        .arg(QLatin1String(Kind), Count == 1 ? QString() : QStringLiteral("s"));
}

bool Fails(const RMachineCheckCount& Count, TCorrectedErrors Corrected) {
    return FailingMachineChecks(Count, Corrected) > 0;
}

} // namespace

// Uncorrected errors count under either setting. With 1 uncorrected and 2 corrected, ceFail gives
// 3 and ceIgnore gives 1.
std::uint64_t FailingMachineChecks(const RMachineCheckCount& Count, TCorrectedErrors Corrected) {
    return Count.Uncorrected + (Corrected == TCorrectedErrors::ceFail ? Count.Corrected : 0);
}

QString MachineCheckCountText(const RMachineCheckCount& Count) {
    QStringList parts;
    if (Count.Uncorrected > 0)
        parts << KindCountText(Count.Uncorrected, "uncorrected");
    if (Count.Corrected > 0)
        parts << KindCountText(Count.Corrected, "corrected");
    return parts.join(QStringLiteral(", "));
}

QString MachineCheckText(const RMachineCheck& Check) {
    return QStringLiteral("%1 machine check on cpu%2, bank %3: %4")
        .arg(Check.Kind == TMachineCheckKind::mkUncorrected ? QStringLiteral("Uncorrected")
                                                            : QStringLiteral("Corrected"))
        .arg(Check.Processor)
        .arg(Check.Bank)
        .arg(QString::fromStdString(Check.Text));
}

THardwareWatch::THardwareWatch(std::string Root, std::string KernelLog)
    : FLog(std::move(KernelLog)), FMemory(Root), FThrottle(Root), FPower(Root) {}

void THardwareWatch::Start(std::chrono::nanoseconds Now) {
    FLog.Open(TLogStart::lsNow);
    FMemory.Start();
    FThrottle.Start();
    FPower.Start(Now);
    // Sums left from an earlier run would otherwise be averaged into this one.
    FPowerSums.clear();
}

QStringList THardwareWatch::Poll(std::chrono::nanoseconds Now) {
    // The size before the poll marks where its new events begin: 3 before and 5 after gives lines
    // for positions 3 and 4. This relies on the log adding events at the end.
    const std::size_t before = FLog.Events().size();
    FLog.Poll();
    FMemory.Sample();
    FThrottle.Sample();
    FPower.Sample(Now);
    // Must follow the power sample, or the previous reading would be summed a second time.
    AddPower();
    QStringList lines;
    for (std::size_t i = before; i < FLog.Events().size(); ++i)
        lines << MachineCheckText(FLog.Events()[i]);
    return lines;
}

void THardwareWatch::AddPower() {
    const std::vector<RPackagePower>& packages = FPower.Packages();
    for (std::size_t i = 0; i < packages.size(); ++i) {
        // A package without a reading adds no sample, so gaps do not pull its mean towards zero.
        if (!packages[i].Watts)
            continue;
        const double watts = *packages[i].Watts;
        RPowerSum& sum = FPowerSums[i];
        // The first sample sets both bounds; started from the zeroed entry, the minimum would stay
        // 0. Readings of 40, 60 and 50 W give 40, 60 and a sum of 150, so a mean of 50.
        sum.Min = sum.Samples == 0 ? watts : std::min(sum.Min, watts);
        sum.Max = sum.Samples == 0 ? watts : std::max(sum.Max, watts);
        sum.Sum += watts;
        ++sum.Samples;
    }
}

RMachineCheckCount THardwareWatch::MachineChecks(int Cpu) const {
    const auto found = FLog.Counts().find(Cpu);
    return found == FLog.Counts().end() ? RMachineCheckCount{} : found->second;
}

std::optional<std::uint64_t> THardwareWatch::Throttles(int Cpu) const {
    const std::vector<RThrottle>& cores = FThrottle.Processors();
    const auto found = std::find_if(cores.begin(), cores.end(),
                                    [Cpu](const RThrottle& core) { return core.Id == Cpu; });
    // None comes back both for a processor not listed and for one listed without a count.
    return found == cores.end() ? std::nullopt : found->Count;
}

// The controllers' counts alone: their DIMMs' counts are a part of them.
RMachineCheckCount THardwareWatch::MemoryErrors() const {
    RMachineCheckCount total;
    for (const RMemoryErrors& errors : FMemory.Errors()) {
        // A slash in the name marks a DIMM's entry. A controller with 3 errors, 2 and 1 of them on
        // its DIMMs, gives 3 and not 6.
        if (errors.Name.find('/') != std::string::npos)
            continue;
        total.Corrected += errors.Corrected.value_or(0);
        total.Uncorrected += errors.Uncorrected.value_or(0);
    }
    return total;
}

bool THardwareWatch::Failed(int Cpu, TCorrectedErrors Corrected) const {
    return Fails(MachineChecks(Cpu), Corrected);
}

bool THardwareWatch::AnyFailure(TCorrectedErrors Corrected) const {
    for (const auto& [cpu, count] : FLog.Counts())
        if (Fails(count, Corrected))
            return true;
    // Memory errors belong to no processor here, so a run can fail although Failed is false for
    // every processor.
    return Fails(MemoryErrors(), Corrected);
}

QString THardwareWatch::ErrorText(int Cpu) const {
    return MachineCheckCountText(MachineChecks(Cpu));
}

QStringList THardwareWatch::Problems() const {
    QStringList problems;
    if (!FLog.IsReadable())
        problems << QString::fromStdString(FLog.Problem());
    if (FMemory.State() == TSourceState::ssUnreadable)
        problems << QStringLiteral("memory error counts not readable");
    if (FThrottle.State() == TSourceState::ssUnreadable)
        problems << QStringLiteral("thermal throttle counts not readable");
    if (FPower.State() == TSourceState::ssUnreadable)
        problems << QString::fromStdString(FPower.Problem());
    return problems;
}

std::vector<THardwareWatch::RPower> THardwareWatch::Power() const {
    std::vector<RPower> power;
    const std::vector<RPackagePower>& packages = FPower.Packages();
    // AddPower makes an entry only as it adds a sample, so the division never meets a zero. The
    // key is a position in the monitor's list, which must keep its order through the run.
    for (const auto& [i, sum] : FPowerSums)
        power.push_back({packages[i].Package, QString::fromStdString(packages[i].Name), sum.Min,
                         sum.Sum / sum.Samples, sum.Max, sum.Samples});
    return power;
}
