// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreTest.h"
#include "run/WorkCounts.h"
#include "stress/Workload.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The wrong results of a run, box by box and workload by workload: every one
// counted exactly; the first DetailedErrors of each box and workload told in
// full and kept (Details); past that, one line per box and workload of how
// many more were found and not detailed, at most once every MoreEveryMs and
// once more when the worker stops, so the last count told is the exact one.
// A box's figures are those of the workers that ended (banked) plus its
// running worker's, which the caller passes in.
class TErrorTally final {
public:
    static constexpr int DetailedErrors = RWorkerShared::KeptErrors;
    static constexpr qint64 MoreEveryMs = 1000;

    // Where the lines go, and the name of a box ("Core k (cpuN)").
    using TTell = std::function<void(const QString& Text)>;
    using TName = std::function<QString(int CoreNo)>;

    TErrorTally(int Boxes, TTell Tell, TName Name);

    // A run begins: nothing is counted.
    void Clear();
    // Takes Test's new wrong results (Test may be null: none running) and
    // tells what is due at NowMs; Final: its worker stopped, the count is
    // told now. Returns the box's wrong results over every workload.
    std::uint64_t Collect(int CoreNo, TCoreTest* Test, bool Final, qint64 NowMs);
    // Keeps the counts of Test, whose worker ended.
    void Bank(int CoreNo, const TCoreTest& Test);
    // Keeps Counts of a worker of the box's that ended, with Workload.
    void Add(int CoreNo, TWorkload Workload, const RWorkCounts& Counts);
    // The box's figures with Workload, Test being its running worker or null.
    RWorkCounts Counts(int CoreNo, TWorkload Workload, const TCoreTest* Test) const;
    const std::vector<RStressError>& Details(int CoreNo, TWorkload Workload) const;

private:
    struct RWorkTally {
        RWorkCounts Banked; // of the workers that have ended
        std::vector<RStressError> Details;
        std::uint64_t MoreTold = 0; // the undetailed count last told
        std::optional<qint64> MoreToldAt;
    };
    using TBox = std::array<RWorkTally, WorkloadCount>;

    void TellMore(int CoreNo, TWorkload Workload, const TCoreTest* Test, bool Final, qint64 NowMs);
    TBox& Box(int CoreNo) { return FBoxes[static_cast<std::size_t>(CoreNo - 1)]; }
    const TBox& Box(int CoreNo) const { return FBoxes[static_cast<std::size_t>(CoreNo - 1)]; }

    std::vector<TBox> FBoxes;
    TTell FTell;
    TName FName;
};

// One wrong result in words: when, where, with what, and what differed.
QString StressErrorText(const QString& CoreName, const RStressError& Error);
// A worker's crash or hang in words: what ended it, where, and after how long;
// a hang, and a fault signal its own computing raised, are called a sign of a
// hardware fault, a signal from outside is not.
QString WorkerCrashText(const QString& CoreName, const RWorkerCrash& Crash);
// "SIGSEGV" for a signal's number; "signal N" for one without a name.
QString SignalName(int Signal);
// The number of a signal SignalName names; none for other text.
std::optional<int> SignalFromName(const QString& Name);
// What ended a worker, in a few words: "hung", "SIGSEGV", "SIGSEGV sent by
// process 1234", "exit code 2".
QString CrashCause(const RWorkerCrash& Crash);
