// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/Verdict.h"

#include "platform/Assert.h"
#include "run/HardwareWatch.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Judges a run from its options and result, and turns the verdict into words and an exit status.
// RunVerdict fills the verdict in steps that build on each other: completeness goes into each
// processor's verdict, and those, with the hardware's failure, into the run's state. The word
// functions and RunExitStatus read the finished values and judge nothing anew. One table serves
// both directions between the ways a run ends and their words.
bool Fails(const RMachineCheckCount& Count, TCorrectedErrors Corrected) {
    return FailingMachineChecks(Count, Corrected) > 0;
}

// The order of the tests is the ranking: a processor with one wrong result that was also stopped
// at the limit is FAILED, and a crash hides both.
TProcessorVerdict ProcessorVerdict(const RProcessorResult& Processor, TCorrectedErrors Corrected,
                                   bool Complete) {
    if (Processor.Crashes > 0)
        return TProcessorVerdict::pvCrashed;
    if (Processor.Totals().Errors > 0 || Fails(Processor.MachineChecks, Corrected))
        return TProcessorVerdict::pvFailed;
    if (Processor.StoppedAtC)
        return TProcessorVerdict::pvStoppedAtLimit;
    if (!Complete)
        return TProcessorVerdict::pvIncomplete;
    // Comes after the test for completeness, so a Spin run cut short is incomplete, not "not
    // checked".
    if (!Processor.Checked())
        return TProcessorVerdict::pvNotChecked;
    return TProcessorVerdict::pvPassed;
}

// Which way every processor stopped, from what each says of its stop.
TEndedBy StoppedBy(const RRunResult& Result) {
    // A crash counts as a stop on error even where StoppedOnError is not set.
    const auto onError = [](const RProcessorResult& Processor) {
        return Processor.StoppedOnError || Processor.Crashes > 0;
    };
    const auto atLimit = [](const RProcessorResult& Processor) {
        return Processor.StoppedAtC.has_value();
    };
    // With no stop at the limit, stopping on error is the one way left, so onError is not
    // consulted.
    if (!std::ranges::any_of(Result.Processors, atLimit))
        return TEndedBy::ebStoppedOnError;
    return std::ranges::any_of(Result.Processors, onError) ? TEndedBy::ebStoppedOnErrorOrAtLimit
                                                           : TEndedBy::ebStoppedAtLimit;
}

TEndedBy EndedBy(const RRunResult& Result) {
    switch (Result.End) {
    case TRunEnd::reDuration:
        return TEndedBy::ebDuration;
    case TRunEnd::reSignal:
        return TEndedBy::ebSignal;
    case TRunEnd::reStopped:
        return StoppedBy(Result);
    case TRunEnd::reCleared:
        return TEndedBy::ebCleared;
    case TRunEnd::reRunning:
        break;
    }
    return TEndedBy::ebNotEnded;
}

bool HasAny(const std::vector<TProcessorVerdict>& Verdicts,
            std::initializer_list<TProcessorVerdict> Wanted) {
    return std::ranges::any_of(Verdicts, [Wanted](TProcessorVerdict Verdict) {
        return std::ranges::find(Wanted, Verdict) != Wanted.end();
    });
}

// Reads HardwareFailed, Complete and Processors of a verdict still being made, so these must be
// set before the call.
TRunState State(const RRunResult& Result, const RVerdict& Verdict) {
    if (Result.End == TRunEnd::reRunning)
        return TRunState::rsRunning;
    // HardwareFailed is tested as well because a machine check outside the run, or a memory error,
    // fails the run though every tested processor passed.
    if (Verdict.HardwareFailed ||
        HasAny(Verdict.Processors, {TProcessorVerdict::pvFailed, TProcessorVerdict::pvCrashed}))
        return TRunState::rsFailed;
    if (HasAny(Verdict.Processors, {TProcessorVerdict::pvStoppedAtLimit}))
        return TRunState::rsStoppedAtLimit;
    if (!Verdict.Complete)
        return TRunState::rsIncomplete;
    // One checking processor is enough: Spin on one and a checking workload on another can still
    // pass. A run with no processors ends as nothing checked.
    if (!std::ranges::any_of(Result.Processors, &RProcessorResult::Checked))
        return TRunState::rsNothingChecked;
    return TRunState::rsPassed;
}

// RunEndFromWords compares with these texts exactly, so after a change of wording the former words
// are no longer recognised. ebNotEnded has no entry, which is why EndedByWords gives an empty
// string for it.
constexpr std::array<std::pair<TEndedBy, const char*>, 6> EndedByTexts{{
    {TEndedBy::ebDuration, "duration"},
    {TEndedBy::ebSignal, "signal"},
    {TEndedBy::ebStoppedOnError, "every processor stopped on error"},
    {TEndedBy::ebStoppedAtLimit, "every processor stopped at the temperature limit"},
    {TEndedBy::ebStoppedOnErrorOrAtLimit,
     "every processor stopped on error or at the temperature limit"},
    {TEndedBy::ebCleared, "every processor cleared"},
}};

} // namespace

RVerdict RunVerdict(const RTestOptions& Options, const RRunResult& Result) {
    RVerdict verdict;
    verdict.EndedBy = EndedBy(Result);
    const bool cut = Result.End == TRunEnd::reSignal || Result.End == TRunEnd::reCleared;
    // A signal after 20 of 60 seconds leaves the run incomplete; the same signal in a run without
    // a duration leaves it complete. A run whose processors all stopped is not cut, whatever its
    // duration.
    verdict.Complete = !(cut && Options.DurationSeconds);
    // Any one source is enough: the totals of the log, the memory errors, or a single processor's
    // own count. The option on corrected errors applies to all three alike.
    verdict.HardwareFailed = Fails(Result.Hardware.MachineChecks, Options.Corrected) ||
                             Fails(Result.Hardware.MemoryErrors, Options.Corrected) ||
                             std::ranges::any_of(Result.Processors, [&](const auto& Processor) {
                                 return Fails(Processor.MachineChecks, Options.Corrected);
                             });
    // Pushed in the order of the result's processors: readers pair the two lists by index.
    for (const RProcessorResult& processor : Result.Processors)
        verdict.Processors.push_back(
            ProcessorVerdict(processor, Options.Corrected, verdict.Complete));
    // Last, since it reads every field set above.
    verdict.State = State(Result, verdict);
    return verdict;
}

void AssertVerdictOf(const RVerdict& Verdict, const RRunResult& Result) {
    // Compares the sizes alone: a verdict on another run with as many processors passes.
    Assert(Verdict.Processors.size() == Result.Processors.size(),
           QStringLiteral("The verdict is not one on this run"));
}

// The switch has no default, so a compiler can warn when a new verdict has no word here.
QString VerdictWord(TProcessorVerdict Verdict) {
    switch (Verdict) {
    case TProcessorVerdict::pvFailed:
        return QStringLiteral("FAILED");
    case TProcessorVerdict::pvCrashed:
        return QStringLiteral("crashed");
    case TProcessorVerdict::pvStoppedAtLimit:
        return QStringLiteral("stopped at the temperature limit");
    case TProcessorVerdict::pvIncomplete:
        return QStringLiteral("incomplete");
    case TProcessorVerdict::pvNotChecked:
        return QStringLiteral("not checked");
    case TProcessorVerdict::pvPassed:
        break;
    }
    return QStringLiteral("passed");
}

QString StateWord(TRunState State) {
    switch (State) {
    case TRunState::rsRunning:
        return QStringLiteral("running");
    case TRunState::rsFailed:
        return QStringLiteral("failed");
    case TRunState::rsNothingChecked:
        return QStringLiteral("nothing checked");
    case TRunState::rsIncomplete:
        return QStringLiteral("incomplete");
    case TRunState::rsStoppedAtLimit:
        return QStringLiteral("stopped at the temperature limit");
    case TRunState::rsPassed:
        break;
    }
    return QStringLiteral("passed");
}

QString EndedByWords(TEndedBy EndedBy) {
    for (const auto& [endedBy, words] : EndedByTexts)
        if (endedBy == EndedBy)
            return QString::fromLatin1(words);
    return {};
}

// The words say more than TRunEnd holds: the three "every processor stopped" texts all give
// reStopped, and EndedBy finds out again which it was from the processors' results.
std::optional<TRunEnd> RunEndFromWords(const QString& Words) {
    for (const auto& [endedBy, words] : EndedByTexts) {
        if (Words != QLatin1String(words))
            continue;
        switch (endedBy) {
        case TEndedBy::ebDuration:
            return TRunEnd::reDuration;
        case TEndedBy::ebSignal:
            return TRunEnd::reSignal;
        case TEndedBy::ebCleared:
            return TRunEnd::reCleared;
        default:
            return TRunEnd::reStopped;
        }
    }
    return std::nullopt;
}

TExitStatus RunExitStatus(const RVerdict& Verdict, TFilesWritten Files) {
    Assert(Verdict.State != TRunState::rsRunning,
           QStringLiteral("A running run has no exit status"));
    // Tested before the files, so a failed run with an unwritten report still returns esFailed.
    if (Verdict.State == TRunState::rsFailed)
        return esFailed;
    if (Files == TFilesWritten::fwNotAll)
        return esNotWritten;
    switch (Verdict.State) {
    case TRunState::rsStoppedAtLimit:
        return esStoppedAtLimit;
    case TRunState::rsIncomplete:
        return esIncomplete;
    // Passed and nothing checked both land here; running and failed are dealt with above.
    default:
        return esPassed;
    }
}
