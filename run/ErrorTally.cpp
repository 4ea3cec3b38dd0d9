// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ErrorTally.h"

#include "run/ReadingTexts.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <csignal>
#include <cstring>
#include <utility>

namespace {

// Padded with zeros to 16 digits, the full width of 64 bits: 255 gives 0x00000000000000ff, so
// expected and got line up digit by digit.
QString Hex(std::uint64_t value) {
    return QString("0x%1").arg(value, 16, 16, QChar('0'));
}

std::size_t Index(TWorkload Workload) {
    return static_cast<std::size_t>(Workload);
}

// A signal the worker's own computing raises: a bad address, an instruction
// it cannot run, an arithmetic trap, or an abort on damaged data. Others (a
// kill, the memory-shortage killer's SIGKILL) come from outside and say
// nothing of the processor.
bool FaultSignal(int Signal) {
    return Signal == SIGSEGV || Signal == SIGBUS || Signal == SIGILL || Signal == SIGFPE ||
           Signal == SIGABRT;
}

} // namespace

QString StressErrorText(const QString& CoreName, const RStressError& Error) {
    const QString when = QDateTime::fromMSecsSinceEpoch(Error.UnixMs)
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QString where = Error.Workload == TWorkload::wlMemory
                              ? QString("word %1 of the working set").arg(Error.Word)
                              : QString("batch %1").arg(Error.Batch);
    // The exclusive or leaves a 1 where the two values differ: 0x0c against 0x08 leaves 0x04,
    // which is 1 bit.
    const int bits = std::popcount(Error.Expected ^ Error.Got);
    return QString("%1 %2, %3: wrong result in %4: expected %5, got %6 (%7).")
        .arg(when, CoreName, WorkloadCaption(Error.Workload), where, Hex(Error.Expected),
             Hex(Error.Got),
             bits == 1 ? QStringLiteral("1 bit differs") : QString("%1 bits differ").arg(bits));
}

QString SignalName(int Signal) {
    // sigabbrev_np gives the name without its prefix, "SEGV" for SIGSEGV, and null for a number it
    // has no name for, which then reads as "signal N".
    if (const char* name = ::sigabbrev_np(Signal))
        return QStringLiteral("SIG") + QString::fromLatin1(name);
    return QStringLiteral("signal %1").arg(Signal);
}

std::optional<int> SignalFromName(const QString& Name) {
    // Reverses SignalName by trying each number. The null check leaves out the "signal N" form, so
    // such a text gives no result.
    for (int signal = 1; signal < NSIG; ++signal)
        if (::sigabbrev_np(signal) && SignalName(signal) == Name)
            return signal;
    return std::nullopt;
}

QString CrashCause(const RWorkerCrash& Crash) {
    if (Crash.Hung)
        return QStringLiteral("hung");
    const RWorkerFault& fault = Crash.Fault;
    // Signal 0 means that the worker exited, so only then does ExitCode say anything.
    if (fault.Signal == 0)
        return QStringLiteral("exit code %1").arg(fault.ExitCode);
    return SignalName(fault.Signal) + (fault.Sender != 0
                                           ? QStringLiteral(" sent by process %1").arg(fault.Sender)
                                           : QString());
}

QString WorkerCrashText(const QString& CoreName, const RWorkerCrash& Crash) {
    const QString after = DurationText(Crash.AfterMs);
    if (Crash.Hung)
        return QString("%1: the test hung: no progress in %2 s of processor time, after %3; its "
                       "worker was ended, a sign of a hardware fault.")
            .arg(CoreName)
            .arg(WorkerHangAfter.count())
            .arg(after);
    const RWorkerFault& fault = Crash.Fault;
    if (fault.Signal == 0)
        return QString("%1: the test ended by itself (exit code %2) after %3.")
            .arg(CoreName)
            .arg(fault.ExitCode)
            .arg(after);
    QStringList what{CrashCause(Crash)};
    if (fault.Address != 0)
        what << "address " + Hex(fault.Address);
    if (fault.Instruction != 0)
        what << "instruction " + Hex(fault.Instruction);
    // Hardware is named only for a signal of the computing kind that no process sent: a SIGSEGV
    // with a Sender is not blamed on it. The texts go into one arg call, so a "%1" inside CoreName
    // is not taken for a place to fill.
    return QString("%1: the test crashed (%2) after %3%4.")
        .arg(CoreName, what.join(", "), after,
             fault.Sender == 0 && FaultSignal(fault.Signal)
                 ? QStringLiteral(", a sign of a hardware fault")
                 : QString());
}

// A negative number of boxes is taken as none.
TErrorTally::TErrorTally(int Boxes, TTell Tell, TName Name)
    : FBoxes(static_cast<std::size_t>(std::max(Boxes, 0))), FTell(std::move(Tell)),
      FName(std::move(Name)) {}

void TErrorTally::Clear() {
    std::fill(FBoxes.begin(), FBoxes.end(), TBox{});
}

// First takes the worker's new errors and tells of those that still fit among the details, then
// adds up the counts of all workloads, banked and live. Errors left out of the details are still
// in the sum, which comes from the counters and not from the list.
std::uint64_t TErrorTally::Collect(int CoreNo, TCoreTest* Test, bool Final, qint64 NowMs) {
    if (Test)
        for (const RStressError& error : Test->TakeNewErrors()) {
            std::vector<RStressError>& details = Box(CoreNo)[Index(error.Workload)].Details;
            // Goes on rather than stops, because a later error may belong to another workload that
            // still has room.
            if (details.size() >= static_cast<std::size_t>(DetailedErrors))
                continue;
            details.push_back(error);
            FTell(StressErrorText(FName(CoreNo), error));
        }
    std::uint64_t errors = 0;
    for (const TWorkload workload : AllWorkloads) {
        errors += Counts(CoreNo, workload, Test).Errors;
        TellMore(CoreNo, workload, Test, Final, NowMs);
    }
    return errors;
}

void TErrorTally::TellMore(int CoreNo, TWorkload Workload, const TCoreTest* Test, bool Final,
                           qint64 NowMs) {
    RWorkTally& tally = Box(CoreNo)[Index(Workload)];
    const std::uint64_t errors = Counts(CoreNo, Workload, Test).Errors;
    // Only those past the bound: a worker counts a wrong result before it
    // writes it down, so the details taken so far may lag the count.
    const std::uint64_t more = errors - std::min<std::uint64_t>(errors, DetailedErrors);
    // Tells only of growth since the last message. The min above keeps the unsigned subtraction
    // from wrapping: if the bound were 10, 7 errors would give 0 more and 14 would give 4.
    if (more <= tally.MoreTold)
        return;
    // The first message goes out at once, later ones at least MoreEveryMs apart unless Final.
    // MoreTold is not moved on here, so what is held back is told by a later call.
    if (!Final && tally.MoreToldAt && NowMs - *tally.MoreToldAt < MoreEveryMs)
        return;
    tally.MoreTold = more;
    tally.MoreToldAt = NowMs;
    FTell(QString("%1, %2: %3 more wrong results found and not detailed (%4 in all).")
              .arg(FName(CoreNo), WorkloadCaption(Workload))
              .arg(more)
              .arg(errors));
}

// Adds the worker's counts to those kept for the box. Afterwards the same worker must not be
// passed to Counts or Collect again, or its work would count twice.
void TErrorTally::Bank(int CoreNo, const TCoreTest& Test) {
    for (const TWorkload workload : AllWorkloads)
        Add(CoreNo, workload, Test.Counts(workload));
}

void TErrorTally::Add(int CoreNo, TWorkload Workload, const RWorkCounts& Counts) {
    Box(CoreNo)[Index(Workload)].Banked += Counts;
}

// Banked counts come from earlier workers of the box and Test adds the present one; a null Test
// gives the banked part alone.
RWorkCounts TErrorTally::Counts(int CoreNo, TWorkload Workload, const TCoreTest* Test) const {
    RWorkCounts counts = Box(CoreNo)[Index(Workload)].Banked;
    if (Test)
        counts += Test->Counts(Workload);
    return counts;
}

const std::vector<RStressError>& TErrorTally::Details(int CoreNo, TWorkload Workload) const {
    return Box(CoreNo)[Index(Workload)].Details;
}
