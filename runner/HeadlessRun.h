#pragma once

#include "runner/RunOptions.h"
#include "stress/StressRun.h"

#include <cstdint>
#include <cstdio>

// One run of the headless runner: options in, exit code out.
//
// Order: the report's folder is checked (a file is made there and removed), the
// workers are made and pinned, and only when all of that worked do they start;
// so a bad report path or a processor that refuses the pin stops the run
// before any test, with nothing written. Then the main thread waits on SIGINT
// and SIGTERM with a short timeout: between waits it logs the errors the
// workers found, shows the status and watches the clock. At the end (time up,
// a signal, or every processor stopped on error) the workers are stopped and
// joined, then the report and the binary log are written.
//
// SIGINT and SIGTERM must be blocked in every thread before the run starts
// (BlockStopSignals, first thing in main), so that the wait receives them.
class THeadlessRun final {
public:
    static constexpr int ExitClean = 0;
    static constexpr int ExitErrors = 1;
    static constexpr int ExitBadUse = 2;

    // Out gets the status; Err the messages. Out is a terminal or not.
    THeadlessRun(const RRunOptions& Options, std::FILE* Out, std::FILE* Err);
    int Execute();

    static void BlockStopSignals();

private:
    enum class TEnd { enStep, enDuration, enSignal, enAllStopped };
    struct RState;

    TEnd Watch(TStressRun& Run, RState& State, std::int64_t StepEndNs);
    void Status(const TStressRun& Run, RState& State);
    void ReportErrors(TStressRun& Run, RState& State);

    const RRunOptions FOptions;
    std::FILE* const FOut;
    std::FILE* const FErr;
};
