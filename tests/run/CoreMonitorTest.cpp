// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CoreMonitor.h"
#include "tests/support/Fixtures.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs the core monitor against copies of recorded machines and compares the texts, picks and
// actions it produces. A test copies a fixture tree, starts a monitor on its root with a number of
// boxes, the boxes whose pinning was refused and a time in milliseconds, then may rewrite files in
// the copy and call Refresh with a later time. What Refresh returns tells the caller what to stop
// or pin again, while the rows hold what is shown. Boxes count from 1 and processors from 0, so
// the helpers here translate between them. The last test feeds the quick picks hand-made boxes and
// needs no machine.
std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Looks a row up by system processor, which also finds rows that have no box. A missing row
// throws, so the test fails with the processor's name instead of reading a wrong row.
const RCoreRowView& RowOfCpu(const TCoreMonitor& m, int id) {
    for (const RCoreRowView& row : m.Rows())
        if (row.ProcessorId == id)
            return row;
    throw std::runtime_error("no row for cpu" + std::to_string(id));
}

// The boxes a pick ticks, by number; empty when the pick does not apply.
std::vector<int> Picked(const TCoreMonitor& m, TQuickPick pick) {
    const std::vector<RPickBox> boxes = m.PickBoxes();
    // Picks that do not apply come back as an empty list, which is why the table below can write
    // {} for the performance pick of a machine with one kind of core.
    if (!QuickPickAvailable(pick, boxes))
        return {};
    const std::vector<bool> wanted = QuickPick(pick, boxes);
    std::vector<int> ticked;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i])
            ticked.push_back(static_cast<int>(i) + 1);
    return ticked;
}

// The texts expected in one row. An empty text means nothing is shown, while a dash stands for a
// load that could not be worked out.
struct RReading {
    int Cpu;
    QString Load, Clock, Temp;
};

// What one fixture machine must show. Rows can exceed Cores, because offline processors get a row
// but no box: server256 has 256 rows and 192 boxes.
struct RFixtureCase {
    const char* Name;
    int Cores; // boxes: the processors online
    std::size_t Rows;
    // Threads sharing a core share the number and differ in the letter: in desktop16 cpu7 is 8a
    // and cpu15 is 8b. Hybrid machines put P or E in front.
    std::vector<std::pair<int, QString>> Tags;     // cpu -> physical core tag
    std::vector<std::pair<int, QString>> Unusable; // cpu -> what the row says
    // These are box numbers, not processor ids: in emptylists4 the boxes 1 and 2 stand for cpu0
    // and cpu1, and box 3 is left out because cpu2 shares a core with cpu0.
    std::vector<int> OnePerCore, Performance, Efficiency;
    std::vector<RReading> Readings;
    // The load over all online processors: in vm2, 100 % and 25 % average 62.5, shown as 63 %.
    QString Machine;
};

// Each fixture machine: its grouping, its picks and its readings after two
// samples of the counters.
TEST(CoreMonitorFixtures, GroupingPicksAndReadings) {
    const RFixtureCase cases[] = {
        {"vm2",
         2,
         2,
         {{0, "1"}, {1, "2"}},
         {},
         {1, 2},
         {},
         {},
         {{0, "100 %", "2.10 GHz", ""}, {1, "25 %", "2.10 GHz", ""}},
         "Whole machine: 63 %"},
        {"desktop16",
         16,
         16,
         {{0, "1a"}, {8, "1b"}, {7, "8a"}, {15, "8b"}},
         {},
         Range(1, 8),
         {},
         {},
         {{0, "100 %", "3.60 GHz", "64 \u00b0C"}, // Tccd1: die 0
          {4, "100 %", "4.00 GHz", "58 \u00b0C"}, // Tccd2: die 1
          {9, "25 %", "3.70 GHz", "64 \u00b0C"}},
         "Whole machine: 44 %"},
        {"hybrid20",
         20,
         20,
         {{0, "P1a"}, {1, "P1b"}, {11, "P6b"}, {12, "E7"}, {19, "E14"}},
         {},
         Concat({1, 3, 5, 7, 9, 11}, Range(13, 20)),
         Range(1, 12),
         Range(13, 20),
         {{0, "100 %", "4.70 GHz", "50 \u00b0C"}, {12, "100 %", "3.41 GHz", "66 \u00b0C"}},
         "Whole machine: 44 %"},
        {"server256",
         192,
         256,
         {{0, "1a"}, {128, "1b"}, {64, "65a"}, {192, "65b"}},
         {{120, "not allowed"}, {127, "not allowed"}, {192, "offline"}, {255, "offline"}},
         Range(1, 120),
         {},
         {},
         {{0, "100 %", "2.45 GHz", "55 \u00b0C"},
          {64, "100 %", "2.45 GHz", "60 \u00b0C"},
          {192, "", "", ""}},
         "Whole machine: 44 %"},
        {"biglittle8",
         8,
         8,
         {{0, "E1"}, {3, "E4"}, {4, "P5"}, {7, "P8"}},
         {},
         Range(1, 8),
         Range(5, 8),
         Range(1, 4),
         {{0, "100 %", "1.80 GHz", "45 \u00b0C"}, {4, "100 %", "2.40 GHz", "45 \u00b0C"}},
         "Whole machine: 44 %"},
        {"emptylists4",
         3,
         4,
         {{0, "1a"}, {2, "1b"}, {1, "2"}, {3, ""}},
         {{3, "offline"}},
         {1, 2},
         {},
         {},
         {{0, "100 %", "2.00 GHz", ""}, {3, "", "", ""}},
         "Whole machine: 58 %"},
        {"broken",
         3,
         3,
         {{0, ""}, {2, "1"}},
         {},
         {1, 2, 3},
         {},
         {},
         {{0, "25 %", "", ""}, {1, "\u2013", "", ""}, {2, "\u2013", "", ""}},
         "Whole machine: \u2013"},
    };
    for (const RFixtureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own copy, so the counters moved on below do not leak into another
        // case.
        const TFixtureCopy tree(c.Name);
        TCoreMonitor m(tree.RootText());
        m.Start(c.Cores, {}, 0);
        // A load is the change between two samples of the counters. Start takes the first, so the
        // second has to be in place before Refresh, or the loads would stay a dash.
        tree.NextStat();
        m.Refresh(500);

        ASSERT_EQ(m.Rows().size(), c.Rows);
        // Only rows with a positive CoreNo have a box; the rest are there for display.
        int boxes = 0;
        for (const RCoreRowView& row : m.Rows())
            boxes += row.CoreNo > 0 ? 1 : 0;
        EXPECT_EQ(boxes, c.Cores);
        for (const auto& [cpu, tag] : c.Tags)
            EXPECT_EQ(RowOfCpu(m, cpu).Tag, tag) << "cpu" << cpu;
        std::size_t unusable = 0;
        for (const RCoreRowView& row : m.Rows())
            unusable += row.Usable ? 0 : 1;
        for (const auto& [cpu, state] : c.Unusable) {
            EXPECT_FALSE(RowOfCpu(m, cpu).Usable) << "cpu" << cpu;
            EXPECT_EQ(RowOfCpu(m, cpu).StateText, state) << "cpu" << cpu;
        }
        // The table may list just a few of the unusable rows, so their number is checked only
        // where none is expected.
        if (c.Unusable.empty()) {
            EXPECT_EQ(unusable, 0u);
        }
        EXPECT_EQ(Picked(m, TQuickPick::qpOnePerCore), c.OnePerCore);
        EXPECT_EQ(Picked(m, TQuickPick::qpPerformance), c.Performance);
        EXPECT_EQ(Picked(m, TQuickPick::qpEfficiency), c.Efficiency);
        // A machine counts as hybrid exactly when the table expects boxes from the performance
        // pick.
        EXPECT_EQ(m.Hybrid(), !c.Performance.empty());
        for (const RReading& r : c.Readings) {
            const RCoreRowView& row = RowOfCpu(m, r.Cpu);
            EXPECT_EQ(row.LoadText, r.Load) << "cpu" << r.Cpu;
            EXPECT_EQ(row.ClockText, r.Clock) << "cpu" << r.Cpu;
            EXPECT_EQ(row.TempText, r.Temp) << "cpu" << r.Cpu;
        }
        EXPECT_EQ(m.MachineText(), c.Machine);
    }
}

TEST(CoreMonitorFixtures, ServerHintsNameTheCoreItsSiblingAndWhyARowIsGreyed) {
    const TFixtureCopy tree("server256");
    TCoreMonitor m(tree.RootText());
    m.Start(192, {}, 0);
    // Only the first line of the hint is compared. Core numbers restart in each package, so cpu64
    // is core 0 here although its tag is 65a. Its sibling is offline and has no box, hence the
    // bare name cpu192.
    EXPECT_EQ(RowOfCpu(m, 64).Hint.section('\n', 0, 0),
              "cpu64: package 1, die 0, core 0. Shares its core with cpu192.");
    EXPECT_TRUE(RowOfCpu(m, 120).Hint.contains("outside the cpuset of this program's control"));
    EXPECT_EQ(RowOfCpu(m, 192).Caption, "cpu192");
    EXPECT_TRUE(RowOfCpu(m, 192).Hint.contains("Offline: the system has switched"));
    EXPECT_EQ(RowOfCpu(m, 128).Caption, "Core 129");
    EXPECT_TRUE(RowOfCpu(m, 0).Hint.contains("Shares its core with Core 129 (cpu128)."));
}

// Sibling lists that are empty or leave the processor out are damaged: the
// other name of the list, or none, is read instead.
TEST(CoreMonitorFixtures, DamagedSiblingListsAreNotTakenForSingleThreads) {
    const TFixtureCopy tree("emptylists4");
    TCoreMonitor m(tree.RootText());
    m.Start(3, {}, 0);
    // The whole first line is compared, so cpu1 passes only if no sibling is named after its core.
    const auto firstLine = [&](int cpu) { return RowOfCpu(m, cpu).Hint.section('\n', 0, 0); };
    EXPECT_EQ(firstLine(0), "cpu0: package 0, die 0, core 0. Shares its core with Core 3 (cpu2).");
    EXPECT_EQ(firstLine(2), "cpu2: package 0, die 0, core 0. Shares its core with Core 1 (cpu0).");
    EXPECT_EQ(firstLine(1), "cpu1: package 0, die 0, core 1.");
}

// The extremes a test saw are the run engine's: the hint shows what it says
// while the test runs on its processor, not while the box waits its turn.
TEST(CoreMonitor, TestTimeExtremesAndAProcessorLeavingAndComingBack) {
    const TFixtureCopy tree("desktop16");
    TCoreMonitor m(tree.RootText());
    // Called with a box number. The values are the lowest and highest clock in kHz and the hottest
    // temperature in thousandths of a degree, so 81'400 reads as 81 °C in the hint, apart from the
    // 70 °C measured now.
    m.Extremes = [](int core) {
        return core == 1 ? TRunSummary::RReadings{3'100'000, 4'900'000, 81'400}
                         : TRunSummary::RReadings{};
    };
    EXPECT_TRUE(m.Start(16, {}, 0).Warnings.isEmpty());
    // The start time is on the same millisecond scale as Refresh: 66'000 - 1000 is 65 seconds,
    // shown as 1:05.
    m.TestStarted(1, 1000);
    tree.Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "3100000\n");
    tree.Write("sys/class/hwmon/hwmon2/temp2_input", "70000\n");
    RMonitorActions a = m.Refresh(66'000);
    EXPECT_TRUE(a.StopCores.empty());
    const RCoreRowView* row = m.RowOf(1);
    EXPECT_EQ(row->StateText, "1:05");
    EXPECT_EQ(row->ReadingsText(), "load \u2013, 3.10 GHz, 70 \u00b0C, running 1:05");
    EXPECT_TRUE(row->Hint.endsWith(
        "Test running for 1:05.\nSince the test began: clock 3.10 GHz to 4.90 GHz, hottest 81 "
        "\u00b0C."))
        << row->Hint.toStdString();
    ASSERT_NE(m.ProcessorOf(1), nullptr);
    EXPECT_EQ(m.ProcessorOf(1)->ClockKHz, 3'100'000);
    EXPECT_EQ(m.ProcessorOf(1)->TempMilliC, 70'000);
    EXPECT_EQ(m.RowOf(2)->StateText, "") << "a box not ticked shows no time";
    // Waiting replaces the running line and the extremes at the end of the hint; the test itself
    // has not been stopped.
    m.SetWaiting(1, true);
    m.Refresh(66'500);
    EXPECT_TRUE(m.RowOf(1)->Hint.endsWith("Waiting for its turn in the cycle."))
        << m.RowOf(1)->Hint.toStdString();
    m.SetWaiting(1, false);
    m.SetHeld(1, true);
    m.Refresh(66'600);
    EXPECT_EQ(m.RowOf(1)->ReadingsText(), "load \u2013, 3.10 GHz, 70 \u00b0C, not running");
    EXPECT_TRUE(m.RowOf(1)->Hint.endsWith(
        "Its worker was stopped from outside the program (a stop signal or a debugger): it is "
        "not running, which is not held against this processor."))
        << m.RowOf(1)->Hint.toStdString();
    m.SetHeld(1, false);
    // Once released, the row goes back to the running time, still counted from the start: 65.7
    // seconds, cut to 1:05.
    m.Refresh(66'700);
    EXPECT_TRUE(m.RowOf(1)->ReadingsText().endsWith("running 1:05"));

    // cpu0 goes offline while its test runs: one stop and one warning.
    tree.Write("sys/devices/system/cpu/online", "1-15\n");
    a = m.Refresh(67'000);
    EXPECT_EQ(a.StopCores, std::vector<int>{1});
    EXPECT_EQ(a.Warnings, QStringList{"Core 1 (cpu0) went offline while under test: its test "
                                      "was stopped."});
    // The monitor only asks for the stop; the caller reports it done here. The next Refresh must
    // not ask again, though the processor is still offline.
    m.TestStopped(1);
    EXPECT_FALSE(m.RowOf(1)->Usable);
    EXPECT_EQ(m.RowOf(1)->StateText, "offline");
    EXPECT_EQ(m.ProcessorOf(1), nullptr) << "an offline processor is read for no test";
    EXPECT_TRUE(m.Refresh(68'000).StopCores.empty());

    // Back online: the worker is pinned again; a refusal is warned about.
    tree.Write("sys/devices/system/cpu/online", "0-15\n");
    a = m.Refresh(69'000);
    // Each pair is a box and the processor its worker goes back to: box 1, cpu0.
    EXPECT_EQ(a.RepinCores, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_TRUE(m.RowOf(1)->Usable);
    EXPECT_EQ(m.PinOutcome(1, false),
              "Core 1 (cpu0): its processor is back, but the system refused to pin its worker "
              "to it again.");
    // The refusal has to outlast a Refresh, which would otherwise clear the state of a processor
    // that is online again.
    m.Refresh(70'000);
    EXPECT_EQ(m.RowOf(1)->StateText, "not pinned");
}

// The clocks are read about once a second, and only those of the rows in
// view and of the running tests once the window says which rows it shows.
TEST(CoreMonitor, ClocksOfTheRowsInViewAboutOnceASecond) {
    const TFixtureCopy tree("desktop16");
    const auto setClock = [&tree](int cpu, const QByteArray& khz) {
        tree.Write(QString("sys/devices/system/cpu/cpu%1/cpufreq/scaling_cur_freq").arg(cpu), khz);
    };
    TCoreMonitor m(tree.RootText());
    m.Start(16, {}, 0);
    setClock(0, "4900000\n");
    m.Refresh(500);
    EXPECT_EQ(m.RowOf(1)->ClockText, "3.60 GHz") << "half a second on: the loads alone";
    // One second after the clocks were read at Start they are due again, so the value written
    // before the last Refresh shows up only now.
    m.Refresh(1000);
    EXPECT_EQ(m.RowOf(1)->ClockText, "4.90 GHz");

    // Rows 1 to 4 in view, box 9 under test.
    m.SetRowsInView(0, 3);
    // Rows are given as first and last index from 0, both included, so 0 to 3 covers boxes 1 to 4.
    // Box 9 loads cpu8, which is out of view and read only because of its test.
    m.TestStarted(9, 1000);
    for (const int cpu : {0, 4, 8})
        setClock(cpu, "1000000\n");
    m.Refresh(2000);
    EXPECT_EQ(m.RowOf(1)->ClockText, "1.00 GHz");
    EXPECT_EQ(m.RowOf(5)->ClockText, "4.00 GHz") << "out of view: the clock last read";
    EXPECT_EQ(m.RowOf(9)->ClockText, "1.00 GHz") << "under test";

    // Nothing in view (a hidden window): the running tests alone.
    m.SetRowsInView(0, -1);
    setClock(0, "2000000\n");
    setClock(8, "2000000\n");
    m.Refresh(3000);
    EXPECT_EQ(m.RowOf(1)->ClockText, "1.00 GHz");
    EXPECT_EQ(m.RowOf(9)->ClockText, "2.00 GHz");
}

TEST(CoreMonitor, RefusedPinsAreWarnedAndShownAndBoxesBeyondTheSystemStayUsable) {
    const TFixtureCopy tree("vm2");
    TCoreMonitor m(tree.RootText());
    // Three boxes on a machine with two processors, with boxes 2 and 3 refused. Box 3 has no
    // processor behind it, so its warning names none and its row keeps the id -1.
    const RMonitorActions a = m.Start(3, {2, 3}, 0);
    EXPECT_EQ(a.Warnings,
              (QStringList{"Core 2 (cpu1): the system refused to pin its worker to its "
                           "processor; ticking it would load whatever processor the system picks.",
                           "Core 3: the system refused to pin its worker to its processor; "
                           "ticking it would load whatever processor the system picks."}));
    EXPECT_EQ(m.RowOf(2)->StateText, "not pinned");
    EXPECT_TRUE(m.RowOf(2)->Hint.contains("refused to pin"));
    EXPECT_EQ(m.RowOf(3)->ProcessorId, -1);
    EXPECT_TRUE(m.RowOf(3)->Usable);
    EXPECT_EQ(m.RowOf(1)->StateText, "");

    // Fewer boxes than processors online: the others get no row.
    TCoreMonitor fewer(tree.RootText());
    fewer.Start(1, {}, 0);
    EXPECT_EQ(fewer.Rows().size(), 1u);
}

TEST(QuickPick, UnusableBoxesKeepTheirStateAndSiblingsStandIn) {
    using K = TCoreKind;
    // Box 1 cannot be used (ticked before its processor went), box 2 is its
    // sibling, box 3 a core of its own, box 4 of unknown core.
    const std::vector<RPickBox> boxes = {{false, true, 0, K::ckPerformance},
                                         {true, false, 0, K::ckPerformance},
                                         {true, true, 1, K::ckEfficiency},
                                         {true, false, -1, K::ckUnknown}};
    // The flags say whether a box can be used and whether it is ticked, followed by its core and
    // kind. Box 1 stays ticked under every pick because it cannot be changed. One per core takes
    // box 2 in place of its unusable sibling and treats box 4, whose core is unknown, as a core of
    // its own. Invert therefore turns only boxes 2 to 4.
    const struct {
        TQuickPick Pick;
        std::vector<bool> Wanted;
    } cases[] = {
        {TQuickPick::qpAll, {true, true, true, true}},
        {TQuickPick::qpNone, {true, false, false, false}},
        {TQuickPick::qpOnePerCore, {true, true, true, true}},
        {TQuickPick::qpPerformance, {true, true, false, false}},
        {TQuickPick::qpEfficiency, {true, false, true, false}},
        {TQuickPick::qpInvert, {true, true, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickPick(c.Pick, boxes), c.Wanted) << static_cast<int>(c.Pick);
    // A pick by kind needs a box of that kind, and even the pick of all boxes needs at least one
    // box.
    EXPECT_FALSE(QuickPickAvailable(TQuickPick::qpEfficiency, {{true, false, 0, K::ckUnknown}}));
    EXPECT_FALSE(QuickPickAvailable(TQuickPick::qpAll, {}));
}

} // namespace
