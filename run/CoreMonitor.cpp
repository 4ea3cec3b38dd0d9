// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CoreMonitor.h"

#include "run/ReadingTexts.h"

#include <QHashFunctions>
#include <QMap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace {

const QString Unknown = QStringLiteral("\u2013"); // an en dash

// Clamped before rounding, so 0.374 gives 37 and 1.02 gives 100. DescribeFigures uses the same
// number as its key, which keeps key and shown text in step.
int Percentage(double share) {
    return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * 100));
}

QString Percent(double share) {
    return QString::number(Percentage(share)) + " %";
}

// The state texts, shared rather than made anew at each refresh.
const QString OfflineText = QStringLiteral("offline");
const QString NotAllowedText = QStringLiteral("not allowed");
const QString NotPinnedText = QStringLiteral("not pinned");
const QString HeldText = QStringLiteral("not running");

QString Cpu(int id) {
    return "cpu" + QString::number(id);
}

// A binary search, so Processors must be sorted by increasing Id. lower_bound stops at the first
// id not below the one sought: with ids 0 and 2, a search for 1 stops at 2, hence the check for
// equality. The pointer leads into the snapshot and lasts only while its Processors stay
// unchanged.
const RProcessorInfo* FindIn(const RProcessorSnapshot& snapshot, int id) {
    const auto& all = snapshot.Processors;
    const auto at = std::lower_bound(all.begin(), all.end(), id,
                                     [](const RProcessorInfo& p, int v) { return p.Id < v; });
    return at != all.end() && at->Id == id ? &*at : nullptr;
}

QString BlockHint(TProcessorBlock block) {
    switch (block) {
    case TProcessorBlock::pbOffline:
        return "Offline: the system has switched this processor off, so it cannot be tested.";
    case TProcessorBlock::pbCpuset:
        return "Not allowed: this processor is outside the cpuset of this program's control "
               "group (a container or a service limited to some processors), so it cannot be "
               "tested.";
    case TProcessorBlock::pbAffinity:
        return "Not allowed: this processor is outside this program's processor affinity, so "
               "it cannot be tested.";
    case TProcessorBlock::pbNone:
        break;
    }
    return {};
}

} // namespace

QString ReadingsLine(const QString& Load, const QString& Clock, const QString& Temp,
                     const QString& State, bool Running) {
    // Made in one piece: many rows make theirs at each refresh.
    QString line;
    line.reserve(64);
    // An empty part takes its prefix and comma with it, so a row without a load does not read
    // "load , 2.10 GHz".
    const auto add = [&line](QStringView prefix, const QString& part) {
        if (part.isEmpty())
            return;
        if (!line.isEmpty())
            line += QStringView(u", ");
        line += prefix;
        line += part;
    };
    add(u"load ", Load);
    add(u"", Clock);
    add(u"", Temp);
    add(Running ? QStringView(u"running ") : QStringView(), State);
    return line;
}

QString RCoreRowView::ReadingsText() const {
    // A blocked or held row carries a reason in StateText, which must not come out as "running
    // offline" or "running not running".
    return ReadingsLine(LoadText, ClockText, TempText, StateText, Running && Usable && !Held);
}

TCoreMonitor::TCoreMonitor(std::string Root) : FMonitor(std::move(Root)) {}

// The order matters: LayOut makes the rows from the sample and resets the test states, so the
// refused pins can be marked only after it, and Apply comes last so that the rows already show
// them.
RMonitorActions TCoreMonitor::Start(int CoreCount, const std::vector<int>& PinRefused,
                                    qint64 NowMs) {
    FMonitor.Sample(FSnapshot, TSampleKind::skFull);
    FLastFullMs = NowMs;
    LayOut(FSnapshot, std::max(CoreCount, 0));
    RMonitorActions actions;
    for (const int core : PinRefused) {
        if (core < 1 || core > static_cast<int>(FTests.size()))
            continue;
        FTests[static_cast<std::size_t>(core - 1)].PinRefused = true;
        // LayOut gives each box a row, but a box beyond the known processors has ProcessorId -1,
        // which is also what is passed on here when no row is found.
        const RCoreRowView* row = RowOf(core);
        actions.Warnings << CoreName(core, row ? row->ProcessorId : -1) +
                                ": the system refused to pin its worker to its processor; "
                                "ticking it would load whatever processor the system picks.";
    }
    // Only the warnings are taken over: after LayOut no test is Running and no processor Gone, so
    // this first Apply fills neither StopCores nor RepinCores.
    RMonitorActions more = Apply(FSnapshot, NowMs);
    actions.Warnings << more.Warnings;
    return actions;
}

RMonitorActions TCoreMonitor::Refresh(qint64 NowMs) {
    // With a refresh each 500 ms after a full sample at 0, the one at 500 reads loads only and the
    // one at 1000 is full; a timer that fires early, at 990, still gets its full sample.
    const bool full = NowMs - FLastFullMs >= FullSampleMs;
    if (full) {
        FLastFullMs = NowMs;
        // Before the sample, since the choice of clocks has to reach FMonitor before it reads
        // them.
        WatchClocks();
    }
    FMonitor.Sample(FSnapshot, full ? TSampleKind::skFull : TSampleKind::skLoads);
    return Apply(FSnapshot, NowMs);
}

void TCoreMonitor::SetRowsInView(int First, int Last) {
    FRowsInView = std::make_pair(First, Last);
}

void TCoreMonitor::WatchClocks() {
    if (!FRowsInView) {
        FMonitor.WatchClocks(std::nullopt);
        return;
    }
    std::vector<int> ids;
    const auto [first, last] = *FRowsInView;
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        const RCoreRowView& row = FRows[i];
        // First and Last are both included. When Last is below First no position meets both tests,
        // which leaves the running rows alone.
        const bool inView = static_cast<int>(i) >= first && static_cast<int>(i) <= last;
        const bool running =
            row.CoreNo > 0 && FTests[static_cast<std::size_t>(row.CoreNo - 1)].Running;
        // A running test stays watched when its row is scrolled out of view. Rows that stand for
        // no known processor have no clock to ask for.
        if (row.ProcessorId >= 0 && (inView || running))
            ids.push_back(row.ProcessorId);
    }
    FMonitor.WatchClocks(ids);
}

// Works in passes: group the processors into physical cores, collect the threads of each core,
// make one row per processor in snapshot order, then fill up the missing boxes. All test states
// are reset here, so earlier marks are lost.
void TCoreMonitor::LayOut(const RProcessorSnapshot& Snapshot, int CoreCount) {
    FRows.clear();
    FTests.assign(static_cast<std::size_t>(CoreCount), RTestState{});
    FHybrid = Snapshot.Hybrid;
    // Physical cores numbered in order of their first processor; an offline
    // processor joins the core whose online siblings name it. The sibling
    // lists group the threads: core numbers alone may repeat across clusters.
    std::map<int, int> keyOfCore; // first thread -> core key
    std::map<int, int> keyOfId;
    for (const RProcessorInfo& p : Snapshot.Processors) {
        // A processor skipped here gets a core key only if an online sibling names it; otherwise
        // its row keeps CoreKey -1 and an empty Tag.
        if (!p.Online || (p.Core < 0 && p.Siblings.empty()))
            continue;
        // The map's size before the insertion is the next free key, so cores are numbered 0, 1, 2
        // as they turn up. For a FirstThread already present, emplace changes nothing and returns
        // the existing key.
        const auto at =
            keyOfCore.emplace(p.FirstThread(), static_cast<int>(keyOfCore.size())).first;
        // A processor's own entry is assigned and replaces what a sibling said of it, while the
        // siblings below are only added where no entry exists yet.
        keyOfId[p.Id] = at->second;
        for (const int sibling : p.Siblings)
            keyOfId.emplace(sibling, at->second);
    }
    // keyOfId is walked in order of id, which is what sorts each list; the thread letters below
    // depend on it.
    QMap<int, QList<int>> members; // core key -> processor ids, increasing
    for (const auto& [id, key] : keyOfId)
        members[key].append(id);

    int core = 0;
    for (const RProcessorInfo& p : Snapshot.Processors) {
        RCoreRowView row;
        row.ProcessorId = p.Id;
        row.Kind = p.Kind;
        // Online processors beyond the boxes get no row: the window knows
        // only CoreCount of them.
        if (p.Online && core >= CoreCount)
            continue;
        if (p.Online) {
            // Only online processors use up box numbers: with cpu0 and cpu2 online and cpu1
            // offline, cpu2 becomes Core 2 and cpu1 gets a row with CoreNo 0. A processor that is
            // online but not allowed still takes a box.
            row.CoreNo = ++core;
            row.Caption = "Core " + QString::number(row.CoreNo);
        } else {
            row.Caption = Cpu(p.Id);
        }
        if (const auto key = keyOfId.find(p.Id); key != keyOfId.end()) {
            row.CoreKey = key->second;
            const QList<int>& threads = members[key->second];
            // Core key 2 with threads 2 and 10 gives "3a" for cpu2 and "3b" for cpu10, or "P3a"
            // and "P3b" on performance cores. A lone thread gets no letter, and above 26 threads
            // the letters would run past z.
            row.Tag = QString::number(key->second + 1);
            if (threads.size() > 1 && threads.size() <= 26)
                row.Tag += QChar(static_cast<char16_t>(u'a' + threads.indexOf(p.Id)));
            if (p.Kind != TCoreKind::ckUnknown)
                row.Tag.prepend(p.Kind == TCoreKind::ckPerformance ? 'P' : 'E');
        }
        FRows.push_back(row);
    }
    // Boxes beyond the processors the system told of.
    while (core < CoreCount) {
        // Such a row keeps ProcessorId -1 and exists so that each entry of FTests has a row to
        // show it.
        RCoreRowView row;
        row.CoreNo = ++core;
        row.Caption = "Core " + QString::number(row.CoreNo);
        FRows.push_back(row);
    }
    // Sized by the last id, which is the highest because the snapshot is sorted: ids 0 to 7 give 8
    // entries. Processors without a box stay at 0.
    FCoreOfId.assign(Snapshot.Processors.empty() ? 0 : Snapshot.Processors.back().Id + 1, 0);
    for (const RCoreRowView& row : FRows)
        if (row.ProcessorId >= 0)
            FCoreOfId[static_cast<std::size_t>(row.ProcessorId)] = row.CoreNo;
}

// Matches the fixed rows to the snapshot by processor id, notes which processors went or came
// back, then describes each row. It only reports what to do: a test in StopCores stays Running
// here until TestStopped is called.
RMonitorActions TCoreMonitor::Apply(const RProcessorSnapshot& Snapshot, qint64 NowMs) {
    RMonitorActions actions;
    FMachineText =
        "Whole machine: " + (Snapshot.MachineLoad ? Percent(*Snapshot.MachineLoad) : Unknown);
    // Worked out anew from all processors, including those without a row, so both can turn false
    // again at a later refresh.
    FHasClock = FHasTemp = false;
    for (const RProcessorInfo& p : Snapshot.Processors) {
        FHasClock = FHasClock || p.ClockKHz.has_value();
        FHasTemp = FHasTemp || p.TempMilliC.has_value();
    }
    for (RCoreRowView& row : FRows) {
        // Null for a box without a known processor and for one the snapshot no longer lists.
        // Neither counts as gone or back, so Gone keeps its value.
        const RProcessorInfo* info =
            row.ProcessorId >= 0 ? FindIn(Snapshot, row.ProcessorId) : nullptr;
        RTestState* test =
            row.CoreNo > 0 ? &FTests[static_cast<std::size_t>(row.CoreNo - 1)] : nullptr;
        if (test && info) {
            const bool blocked = info->Block() != TProcessorBlock::pbNone;
            // Gone makes the report a single one. If cpu3 goes offline under test, the first
            // refresh reports the stop and sets Gone, the following ones stay silent, and the
            // first refresh that finds it usable again asks for one new pin.
            if (blocked && !test->Gone && test->Running) {
                actions.StopCores.push_back(row.CoreNo);
                actions.Warnings << QString(info->Online
                                                ? "Core %1 (%2) is no longer among the processors "
                                                  "this program may use: its test was stopped."
                                                : "Core %1 (%2) went offline while under test: its "
                                                  "test was stopped.")
                                        .arg(row.CoreNo)
                                        .arg(Cpu(row.ProcessorId));
            }
            if (blocked)
                test->Gone = true;
            else if (!blocked && test->Gone) {
                // Gone is also set for boxes with no test running, so their workers are pinned
                // again as well.
                test->Gone = false;
                actions.RepinCores.emplace_back(row.CoreNo, row.ProcessorId);
            }
        }
        Describe(row, info, test, NowMs);
    }
    return actions;
}

void TCoreMonitor::Describe(RCoreRowView& Row, const RProcessorInfo* Info, const RTestState* Test,
                            qint64 NowMs) const {
    const TProcessorBlock block = Info ? Info->Block() : TProcessorBlock::pbNone;
    // A missing Info counts as not blocked, so a box whose processor the system did not tell of
    // can still be ticked.
    Row.Usable = block == TProcessorBlock::pbNone;
    Row.Running = Test && Test->Running;
    // Waiting wins over Held: a worker waiting for its turn is not shown as stopped from outside.
    Row.Held = Row.Running && Test->Held && !Test->Waiting;
    Row.Load = Info ? Info->Load : std::nullopt;
    DescribeFigures(Row, Info);
    // The first match wins: what blocks the processor comes before a refused pin, then a held
    // worker, and the elapsed time shows only when none of these applies.
    if (block == TProcessorBlock::pbOffline)
        Row.StateText = OfflineText;
    else if (!Row.Usable)
        Row.StateText = NotAllowedText;
    else if (Test && Test->PinRefused)
        Row.StateText = NotPinnedText;
    else if (Row.Held)
        Row.StateText = HeldText;
    else if (Row.Running && Test && !Test->Waiting)
        Row.StateText = DurationText(NowMs - Test->StartMs);
    else
        Row.StateText.clear();
    // Extremes is asked only for a test that has its turn on a usable processor, and only if it
    // was set, since calling an empty std::function throws.
    const bool tested = Test && Row.Running && Row.Usable && !Test->Waiting;
    const TRunSummary::RReadings seen =
        tested && Extremes ? Extremes(Row.CoreNo) : TRunSummary::RReadings{};

    // The hint is rebuilt only when what it says changed: most refreshes
    // change the figures alone.
    const std::size_t key = qHashMulti(
        0, Info ? Info->Id : -1, static_cast<int>(block), Test && Test->PinRefused, Row.Running,
        Test && Test->Waiting, Row.Running ? Row.StateText : QString(), seen.LowKHz.value_or(0),
        seen.HighKHz.value_or(0), seen.HottestMilliC.value_or(0), Test ? Test->Rate : QString(),
        Test ? Test->LowShare : QString(), Info ? Info->Package : -2, Info ? Info->Die : -2,
        Info ? Info->Core : -2,
        Info ? qHashRange(Info->Siblings.begin(), Info->Siblings.end()) : 0);
    // HintKey starts at 0, which a hash could also be, so an empty Hint forces the first build. A
    // built hint is never empty, as its first line is always there.
    if (key == Row.HintKey && !Row.Hint.isEmpty())
        return;
    Row.HintKey = key;
    QStringList hint;
    if (!Info)
        hint << "The system did not tell which processor this is.";
    else
        hint << TopologyHint(*Info);
    if (!Row.Usable)
        hint << BlockHint(block);
    if (Test && Test->PinRefused)
        hint << "The system refused to pin this box's worker to its processor: its load would "
                "land on whatever processor the system picks.";
    if (Test && Row.Running && Row.Usable && Test->Waiting)
        hint << "Waiting for its turn in the cycle.";
    else if (Row.Held)
        hint << "Its worker was stopped from outside the program (a stop signal or a "
                "debugger): it is not running, which is not held against this processor.";
    else if (tested) {
        hint << "Test running for " + Row.StateText + ".";
        QStringList extremes;
        // A range needs both ends; with only one known the clock is left out.
        if (seen.LowKHz && seen.HighKHz)
            extremes << "clock " + ClockText(*seen.LowKHz) + " to " + ClockText(*seen.HighKHz);
        if (seen.HottestMilliC)
            extremes << "hottest " + TemperatureText(*seen.HottestMilliC);
        if (!extremes.isEmpty())
            hint << "Since the test began: " + extremes.join(", ") + ".";
        if (!Test->Rate.isEmpty())
            hint << "Work done: " + Test->Rate + ", per second of processor time.";
        if (!Test->LowShare.isEmpty())
            hint << "It got " + Test->LowShare + ".";
    }
    Row.Hint = hint.join('\n');
}

// Turns each figure into a whole number and formats its text only when that number differs from
// the last one: loads of 0.372 and 0.374 both give 37, so the second makes no new string.
void TCoreMonitor::DescribeFigures(RCoreRowView& Row, const RProcessorInfo* Info) {
    // Keys of what each text shows: the load's -2 offline and -1 unknown,
    // INT_MIN for no clock or temperature.
    const bool online = !Info || Info->Online;
    // Without Info the row counts as online with an unknown load, so it shows the dash rather than
    // nothing.
    const int load = !online ? -2 : Row.Load ? Percentage(*Row.Load) : -1;
    const int clock = Info && Info->ClockKHz ? *Info->ClockKHz : INT_MIN;
    // Compared by Degrees rather than by the raw reading, so a change too small to alter Degrees
    // leaves the text alone.
    const int temp = Info && Info->TempMilliC ? Degrees(*Info->TempMilliC) : INT_MIN;
    // The keys start at 0, which is also a real reading: without this flag a first load of 0 %
    // would seem unchanged and leave its text empty.
    const bool first = !Row.FiguresMade;
    Row.FiguresMade = true;
    // Row.Load is read only when the key is neither -2 nor -1, and then it holds a value, as
    // Percentage gives 0 to 100.
    if (first || load != Row.LoadKey)
        Row.LoadText = load == -2 ? QString() : load == -1 ? Unknown : Percent(*Row.Load);
    if (first || clock != Row.ClockKey)
        Row.ClockText = clock == INT_MIN ? QString() : ClockText(clock);
    if (first || temp != Row.TempKey)
        Row.TempText = temp == INT_MIN ? QString() : TemperatureText(*Info->TempMilliC);
    Row.LoadKey = load;
    Row.ClockKey = clock;
    Row.TempKey = temp;
}

// Negative numbers mean unknown and are left out. A full text reads "cpu8: package 0, core 4, a
// performance core. Shares its core with Core 1 (cpu0)."
QString TCoreMonitor::TopologyHint(const RProcessorInfo& Info) const {
    QString text = Cpu(Info.Id);
    QStringList place;
    if (Info.Package >= 0)
        place << "package " + QString::number(Info.Package);
    if (Info.Die >= 0)
        place << "die " + QString::number(Info.Die);
    if (Info.Core >= 0)
        place << "core " + QString::number(Info.Core);
    if (Info.Kind != TCoreKind::ckUnknown)
        place << (Info.Kind == TCoreKind::ckPerformance ? "a performance core"
                                                        : "an efficiency core");
    if (!place.isEmpty())
        text += ": " + place.join(", ");
    text += ".";
    QStringList siblings;
    for (const int id : Info.Siblings) {
        // FCoreOfId covers the processors known at LayOut; a sibling with a higher id, or one
        // without a box, is named as cpuN alone.
        const int core =
            id < static_cast<int>(FCoreOfId.size()) ? FCoreOfId[static_cast<std::size_t>(id)] : 0;
        siblings << (core > 0 ? QString("Core %1 (%2)").arg(core).arg(Cpu(id)) : Cpu(id));
    }
    if (!siblings.isEmpty())
        text += " Shares its core with " + siblings.join(", ") + ".";
    return text;
}

// Sets only Running and the start time. Waiting, Held and the work texts keep what their own
// setters last gave them, and the row shows the change at the next Apply.
void TCoreMonitor::TestStarted(int CoreNo, qint64 NowMs) {
    if (CoreNo < 1 || CoreNo > static_cast<int>(FTests.size()))
        return;
    RTestState& test = FTests[static_cast<std::size_t>(CoreNo - 1)];
    test.Running = true;
    test.StartMs = NowMs;
}

void TCoreMonitor::SetWaiting(int CoreNo, bool Waiting) {
    if (CoreNo >= 1 && CoreNo <= static_cast<int>(FTests.size()))
        FTests[static_cast<std::size_t>(CoreNo - 1)].Waiting = Waiting;
}

void TCoreMonitor::SetHeld(int CoreNo, bool Held) {
    if (CoreNo >= 1 && CoreNo <= static_cast<int>(FTests.size()))
        FTests[static_cast<std::size_t>(CoreNo - 1)].Held = Held;
}

void TCoreMonitor::SetWork(int CoreNo, const QString& Rate, const QString& LowShare) {
    if (CoreNo < 1 || CoreNo > static_cast<int>(FTests.size()))
        return;
    RTestState& test = FTests[static_cast<std::size_t>(CoreNo - 1)];
    test.Rate = Rate;
    test.LowShare = LowShare;
}

// Gone is left as it is, so a test stopped because its processor went away still leads to a new
// pin when the processor returns.
void TCoreMonitor::TestStopped(int CoreNo) {
    if (CoreNo >= 1 && CoreNo <= static_cast<int>(FTests.size()))
        FTests[static_cast<std::size_t>(CoreNo - 1)].Running = false;
}

// Answers a request from RepinCores. The text is empty when the pin held or the box does not
// exist; a refusal is also kept in PinRefused, which the row shows from the next Apply on.
QString TCoreMonitor::PinOutcome(int CoreNo, bool Pinned) {
    if (CoreNo < 1 || CoreNo > static_cast<int>(FTests.size()))
        return {};
    FTests[static_cast<std::size_t>(CoreNo - 1)].PinRefused = !Pinned;
    if (Pinned)
        return {};
    const RCoreRowView* row = RowOf(CoreNo);
    return CoreName(CoreNo, row ? row->ProcessorId : -1) +
           ": its processor is back, but the system refused to pin its worker to it again.";
}

// Rows without a box stand among the others, so a row's position is not CoreNo - 1 and has to be
// searched for. The pointer lasts until the rows are laid out again.
const RCoreRowView* TCoreMonitor::RowOf(int CoreNo) const {
    for (const RCoreRowView& row : FRows)
        if (row.CoreNo == CoreNo)
            return &row;
    return nullptr;
}

const RProcessorInfo* TCoreMonitor::ProcessorOf(int CoreNo) const {
    const RCoreRowView* row = RowOf(CoreNo);
    if (!row || !row->Usable || row->ProcessorId < 0)
        return nullptr;
    return FindIn(FSnapshot, row->ProcessorId);
}

// The result is indexed by CoreNo - 1, like FTests. Usable and Ticked come from the rows, so they
// are as of the last Apply and not of a TestStarted since then.
std::vector<RPickBox> TCoreMonitor::PickBoxes() const {
    std::vector<RPickBox> boxes(FTests.size());
    for (const RCoreRowView& row : FRows) {
        if (row.CoreNo < 1)
            continue;
        RPickBox& box = boxes[static_cast<std::size_t>(row.CoreNo - 1)];
        box.Usable = row.Usable;
        box.Ticked = row.Running;
        box.CoreKey = row.CoreKey;
        box.Kind = row.Kind;
    }
    return boxes;
}
